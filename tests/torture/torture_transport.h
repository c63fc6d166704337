#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <random>

namespace torture
{
// The transport of a rough host. Before each block the audio thread calls
// nextBlock, which moves the position on by the previous block and now and
// then changes the scene: start, stop, loop back, pre-roll from a negative
// position, jumps of hours, tempi from 1 to 999 bpm, fields left out, tempo 0
// and fields that are not numbers. The plug-in reads getPosition while it
// processes the block, on the same thread.
class TortureTransport final : public juce::AudioPlayHead
{
public:
    explicit TortureTransport(std::uint32_t seed) : random(seed) {}

    // Prepares the position for a block of numSamples at the sample rate.
    // False means the host offers no play head at all for this block.
    bool nextBlock(int numSamples, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override { return position; }

    // Scene changes so far (for the run's summary).
    std::int64_t sceneChanges() const { return scenes; }

private:
    enum class Scene
    {
        playing,
        stopped,
        looping,
        preRoll,
        fieldsMissing,
        notANumber,
        noPlayHead
    };

    void changeScene();
    double pickTempo();

    std::mt19937 random;
    juce::Optional<PositionInfo> position;
    Scene scene = Scene::playing;
    double ppq = 0.0;
    double bpm = 120.0;
    std::int64_t samples = 0;
    int lastBlock = 0;
    double loopStart = 0.0, loopEnd = 4.0;
    std::int64_t scenes = 0;
};
} // namespace torture
