#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace morlane::test
{
// A play head whose answer the test sets; with `present` false it answers nothing.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!present)
            return {};
        return info;
    }

    PositionInfo info;
    bool present = true;
};
} // namespace morlane::test
