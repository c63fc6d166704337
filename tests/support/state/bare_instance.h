#pragma once

#include "state/instance_core.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace testing_support
{
// One plug-in instance's core (parameters, patterns, presets, preferences, the host
// change announcement, the edit history, the state chunk) on a bare processor of the
// framework, with what the audio thread tells the window (the host's tempo, the audio's
// peaks) set by hand. State and window tests use it where the plug-in's processor would
// bring the plug-in shell along. It makes no sound.
class BareInstance : public juce::AudioProcessor, public morlane::InstanceCore
{
public:
    BareInstance();
    ~BareInstance() override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    const juce::String getName() const override { return "Bare instance"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
};
} // namespace testing_support
