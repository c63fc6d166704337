#pragma once

#include "engine/envelope_engine.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "engine/transport_follower.h"
#include "state/edit_history.h"
#include "state/preference_manager.h"
#include "state/preset_manager.h"
#include "state/state_change_announcer.h"
#include "ui/editor_context.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The plug-in's audio processor. It owns everything of one plug-in instance and
// wires the parts together; the parts hold the logic.
class MorlaneTemplateAudioProcessor : public juce::AudioProcessor
{
public:
    MorlaneTemplateAudioProcessor();
    ~MorlaneTemplateAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // What a window opened on this instance shows and edits.
    morlane::EditorContext editorContext();

    // Published for the editor and kept by the engine (declaration order is construction order).
    std::atomic<float> hostTempo{120.0f};
    std::atomic<int> currentStep{0};
    std::atomic<int> hostTransport{0};
    morlane::SequencerData sequencerData;
    juce::AudioProcessorValueTreeState parameters;
    morlane::PresetManager presetManager;
    morlane::PreferenceManager preferenceManager;
    morlane::StateChangeAnnouncer stateChangeAnnouncer{*this};
    // Pattern edits and preset loads, for undo; it outlives every window.
    morlane::EditHistory editHistory{parameters, sequencerData, presetManager, stateChangeAnnouncer};

private:
    // The parameters' values, in host index order, looked up once at construction.
    std::array<std::atomic<float>*, morlane::kNumParameters> parameterValues{};

    morlane::EnvelopeEngine engine{sequencerData, hostTempo, currentStep};
    // The audio's level at each position of the cycle, for the window.
    morlane::AudioPeaks audioPeaks;
    morlane::TransportFollower transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorlaneTemplateAudioProcessor)
};
