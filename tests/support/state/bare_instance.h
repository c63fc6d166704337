#pragma once

#include "engine/audio_peaks.h"
#include "engine/sequencer_data.h"
#include "state/edit_history.h"
#include "state/preference_manager.h"
#include "state/preset_manager.h"
#include "state/state_change_announcer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace testing_support
{
// The parts of one plug-in instance below its window, on a bare processor of the
// framework and set up as the plug-in's processor sets them up: the parameter tree made
// from the parameter table, the sequencer data with its default patterns, the preset
// library, the preference store, the host change announcement, the edit history, the
// state chunk through the state layer, and what the audio thread tells the window (the
// host's tempo, the audio's peaks), set by hand. State and window tests use it where the plug-in's processor
// would bring the plug-in shell along. It makes no sound.
class BareInstance : public juce::AudioProcessor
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

    std::atomic<int> currentStep{0};
    std::atomic<float> hostTempo{120.0f};
    morlane::AudioPeaks audioPeaks;
    std::atomic<int> hostTransport{0};
    morlane::SequencerData sequencerData;
    juce::AudioProcessorValueTreeState parameters;
    morlane::PresetManager presetManager;
    morlane::PreferenceManager preferenceManager;
    morlane::StateChangeAnnouncer stateChangeAnnouncer{*this};
    morlane::EditHistory editHistory{parameters, sequencerData, presetManager, stateChangeAnnouncer};
};
} // namespace testing_support
