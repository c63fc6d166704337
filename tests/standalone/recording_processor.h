/*
 * Stands in for the plug-in under a player: processBlock leaves the audio as it came and stores
 * one snapshot per call in a public vector, which the test reads afterwards. Nothing guards that
 * vector, so read or clear it only while no block is being rendered. The other overrides are the
 * least juce::AudioProcessor asks for: no editor, no MIDI, one program and no state to save.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace standalone_test
{
// A processor that passes audio through and keeps, for every block, what its
// play head said and what came in. Room for the blocks is made beforehand, so
// recording allocates nothing.
class RecordingProcessor final : public juce::AudioProcessor
{
public:
    struct Block
    {
        juce::AudioPlayHead::PositionInfo position;
        int numSamples = 0;
        float firstInput = 0.0f;
        float inputPeak = 0.0f;
    };

    RecordingProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        blocks.reserve(100000);
    }

    const juce::String getName() const override { return "Recorder"; }
    void prepareToPlay(double, int) override { ++prepared; }
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        Block block;
        // Without a play head, or when it has no position to give, the record keeps a default
        // PositionInfo with its optional values empty, so a test's orFallback value shows up.
        if (auto* head = getPlayHead())
            if (auto position = head->getPosition())
                block.position = *position;
        block.numSamples = buffer.getNumSamples();
        block.firstInput = buffer.getNumSamples() > 0 ? buffer.getSample(0, 0) : 0.0f;
        block.inputPeak = buffer.getMagnitude(0, 0, buffer.getNumSamples());
        // Blocks are added only while reserved room is left, so the vector never reallocates; once
        // it is full, later blocks are dropped. clear() between runs keeps the capacity.
        if (blocks.size() < blocks.capacity())
            blocks.push_back(block);
    }
    bool isBusesLayoutSupported(const BusesLayout&) const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    std::vector<Block> blocks;
    int prepared = 0;
};
} // namespace standalone_test
