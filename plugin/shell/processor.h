#pragma once

#include "engine/envelope_engine.h"
#include "engine/parameter_table.h"
#include "engine/transport_follower.h"
#include "state/instance_core.h"
#include "ui/editor_context.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's audio processor: one plug-in instance (its core: parameters,
// patterns, presets, preferences, history, state) with the engine, wired
// together; the parts hold the logic.
class MorlaneTemplateAudioProcessor : public juce::AudioProcessor, public morlane::InstanceCore
{
public:
    MorlaneTemplateAudioProcessor();
    ~MorlaneTemplateAudioProcessor() override;

    // A new instance as a plug-in format creates one: the framework learns which format hosts it.
    static std::unique_ptr<MorlaneTemplateAudioProcessor> createFor(WrapperType format);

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

private:
    // The parameters' values, in host index order, looked up once at construction.
    std::array<std::atomic<float>*, morlane::kNumParameters> parameterValues{};

    morlane::EnvelopeEngine engine{sequencerData, hostTempo, currentStep};
    morlane::TransportFollower transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorlaneTemplateAudioProcessor)
};
