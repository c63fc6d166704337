#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// The transport of an offline render: playing from a start position at a fixed
// tempo in 4/4, advanced by the renderer after every block.
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    OfflinePlayHead(double rate, double tempo, double firstPpq)
        : sampleRate(rate), bpm(tempo), startPpq(firstPpq),
          startSample(static_cast<juce::int64>(std::llround(firstPpq * 60.0 / tempo * rate)))
    {
    }

    // The position of the block that starts `samplesDone` samples into the file.
    void moveTo(juce::int64 samplesDone) { position = samplesDone; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const double seconds = static_cast<double>(position) / sampleRate;
        const double ppq = startPpq + seconds * bpm / 60.0;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setPpqPosition(ppq);
        info.setPpqPositionOfLastBarStart(std::floor(ppq / 4.0) * 4.0);
        info.setTimeInSamples(startSample + position);
        info.setTimeInSeconds(static_cast<double>(startSample + position) / sampleRate);
        return info;
    }

private:
    double sampleRate, bpm, startPpq;
    juce::int64 startSample;
    juce::int64 position = 0;
};
} // namespace morlane
