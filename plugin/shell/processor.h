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
    // The buses: the main input and output, and for those who can feed one (the plug-in
    // formats, the render tool), a sidechain input (mono or stereo, off until switched on)
    // that the audio trigger mode listens to instead of the main input.
    enum class Buses
    {
        main,
        withSidechain
    };

    explicit MorlaneTemplateAudioProcessor(Buses buses = Buses::main);
    ~MorlaneTemplateAudioProcessor() override;

    // A new instance as a plug-in format creates one (with the sidechain): the framework
    // learns which format hosts it.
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

    // Audio thread, right after processBlock: what that block did. A format that tells
    // its host of parameter changes makes "PatternNumber" follow a pattern note's
    // choice (chosenPattern, at its sample chosenAt) in the same call.
    const morlane::BlockReport& lastBlockReport() const noexcept { return report; }

    // A format's MIDI buffer is given room for this many notes a block (MidiBuffer::ensureSize
    // with kMidiBufferBytes), so that filling it on the audio thread never allocates; the
    // engine keeps as many note-ons.
    static constexpr int kMaxMidiEventsPerBlock = morlane::TriggerEventList::kCapacity;
    static constexpr int kMidiBufferBytes = kMaxMidiEventsPerBlock * 16;

    void processorLayoutsChanged() override;

private:
    static BusesProperties busesFor(Buses buses);

    // The channels of the buses as they are laid out now (kept when the layout changes,
    // rather than looked up in every block).
    struct BusChannels
    {
        int mainInputs = 0;
        int mainOutputs = 0;
        int sidechain = 0;
    };
    BusChannels busChannels() const;

    // The parameters' values, in host index order, looked up once at construction.
    std::array<std::atomic<float>*, morlane::kNumParameters> parameterValues{};

    morlane::EnvelopeEngine engine{sequencerData, hostTempo, currentStep};
    morlane::TransportFollower transport;
    morlane::TriggerEventList events;
    morlane::BlockReport report;
    BusChannels channels;
    juce::int64 samplesProcessed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MorlaneTemplateAudioProcessor)
};
