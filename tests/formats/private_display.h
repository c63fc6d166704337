#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace formats
{
// A private X server (Xvfb) for one test; its display name stays empty when none starts.
struct PrivateDisplay
{
    PrivateDisplay();
    ~PrivateDisplay() { stop(); }
    void stop();

    pid_t pid = -1;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE(PrivateDisplay)
};
} // namespace formats
