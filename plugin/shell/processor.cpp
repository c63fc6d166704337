/*
 * Joins the instance's core to the audio engine behind the JUCE processor interface. For each
 * block, processBlock takes one copy of the parameter values, follows the host's transport,
 * gathers the MIDI events and finds the sidechain, then hands it all to the engine and keeps its
 * report. Channel counts are cached and renewed when the layout changes, and state calls go
 * straight to the core.
 */
#include "plugin/shell/processor.h"

#include "engine/identity.h"
#include "plugin/shell/processor_editor.h"

#include <utility>

namespace
{
// Every parameter's value for one block, one load each (a loop over them costs
// twice the instructions).
template <size_t... index>
morlane::ParameterValues loadValues(const std::array<std::atomic<float>*, morlane::kNumParameters>& values,
                                    std::index_sequence<index...>) noexcept
{
    return {values[index]->load()...};
}
} // namespace

juce::AudioProcessor::BusesProperties MorlaneTemplateAudioProcessor::busesFor(Buses buses)
{
    auto properties = BusesProperties()
                          .withInput("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput("Output", juce::AudioChannelSet::stereo(), true);
    // Added after the main input, the sidechain is input bus 1, the index that busChannels and
    // isBusesLayoutSupported ask for.
    if (buses == Buses::withSidechain)
        properties = properties.withInput("Sidechain", juce::AudioChannelSet::stereo(), false);
    return properties;
}

MorlaneTemplateAudioProcessor::MorlaneTemplateAudioProcessor(Buses buses)
    : juce::AudioProcessor(busesFor(buses)), morlane::InstanceCore(static_cast<juce::AudioProcessor&>(*this))
{
    // Both objects belong to a base class, so they outlive the engine that is given their
    // addresses.
    engine.setPeaks(&audioPeaks);
    engine.setTransportOut(&hostTransport);
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue(morlane::kParameterTable[i].id);
    // While the base class is being constructed, a layout change cannot reach this class's
    // override, so the first counts are taken here.
    channels = busChannels();
}

MorlaneTemplateAudioProcessor::BusChannels MorlaneTemplateAudioProcessor::busChannels() const
{
    // The last count is 0 when there is no sidechain bus or it is switched off.
    return {getMainBusNumInputChannels(), getMainBusNumOutputChannels(), getChannelCountOfBus(true, 1)};
}

void MorlaneTemplateAudioProcessor::processorLayoutsChanged()
{
    channels = busChannels();
}

MorlaneTemplateAudioProcessor::~MorlaneTemplateAudioProcessor() = default;

std::unique_ptr<MorlaneTemplateAudioProcessor> MorlaneTemplateAudioProcessor::createFor(WrapperType format)
{
    // Both must be set before construction, because the AudioProcessor constructor reads the
    // format. It is set back afterwards so that the next processor made on this thread is not
    // taken for the same format.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = format;
    setTypeOfNextNewPlugin(format);
    auto processor = std::make_unique<MorlaneTemplateAudioProcessor>(Buses::withSidechain);
    setTypeOfNextNewPlugin(wrapperType_Undefined);
    return processor;
}

const juce::String MorlaneTemplateAudioProcessor::getName() const
{
    return morlane::kProductName;
}

void MorlaneTemplateAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    engine.prepare(sampleRate, samplesPerBlock);
}

void MorlaneTemplateAudioProcessor::releaseResources() {}

void MorlaneTemplateAudioProcessor::reset()
{
    engine.reset();
}

void MorlaneTemplateAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // The engine's values and the trigger parameters below come from this one copy, so a change
    // during the block cannot make them disagree.
    const auto values = loadValues(parameterValues, std::make_index_sequence<morlane::kNumParameters>());

    const int samples = buffer.getNumSamples();
    const auto host =
        transport.follow(morlane::readHostPosition(getPlayHead()), samples, engine.getClock().getSampleRate());
    events.fill(midi);

    // The sidechain's channels follow the main input's in the buffer.
    const int inputs = channels.mainInputs;
    morlane::SidechainInput sidechain;
    // Spare channels alone do not prove a sidechain. Mono in and stereo out gives 2 channels with
    // 1 input, so 1 is spare, but channels.sidechain is 0 and nothing is passed. With stereo main
    // and sidechain inputs the buffer has at least 4 channels, and channels 2 and 3 are passed.
    if (const int spare = buffer.getNumChannels() - inputs; spare > 0)
        if (const int sidechainChannels = std::min(channels.sidechain, spare); sidechainChannels > 0)
            sidechain = {buffer.getReadPointer(inputs),
                         sidechainChannels > 1 ? buffer.getReadPointer(inputs + 1) : nullptr};

    report = engine.process(buffer, inputs, channels.mainOutputs, host, values,
                            morlane::convertTriggerParameters(values), events, sidechain);
    // The report counts from the start of the block, while lastTrigger counts from the instance's
    // first sample. After three blocks of 512, a trigger at 100 is stored as 1536 + 100 = 1636, so
    // samplesProcessed may only grow after this.
    if (report.triggers > 0)
        lastTrigger.store(samplesProcessed + report.lastTriggerAt, std::memory_order_relaxed);
    // Neither prepareToPlay nor reset clears this count, so trigger positions keep rising for as
    // long as the instance lives.
    samplesProcessed += samples;
}

bool MorlaneTemplateAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // The sidechain, where there is one: off, mono or stereo, whatever the main buses are.
    if (layouts.inputBuses.size() > 1)
    {
        const auto sidechain = layouts.getChannelSet(true, 1);
        if (sidechain != juce::AudioChannelSet::disabled() && sidechain != mono && sidechain != stereo)
            return false;
    }

    if (in == mono && out == mono)
        return true;
    if (in == mono && out == stereo)
        return true;
    if (in == stereo && out == stereo)
        return true;
    // Stereo in with mono out ends here, as does a layout with a main bus switched off.
    return false;
}

bool MorlaneTemplateAudioProcessor::acceptsMidi() const
{
    return true;
}

bool MorlaneTemplateAudioProcessor::producesMidi() const
{
    return false;
}

bool MorlaneTemplateAudioProcessor::isMidiEffect() const
{
    return false;
}

bool MorlaneTemplateAudioProcessor::supportsDoublePrecisionProcessing() const
{
    return false;
}

double MorlaneTemplateAudioProcessor::getTailLengthSeconds() const
{
    return 1.0;
}

bool MorlaneTemplateAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* MorlaneTemplateAudioProcessor::createEditor()
{
    // The caller owns the editor and has to delete it before this processor goes.
    return new MorlaneTemplateAudioProcessorEditor(*this);
}

morlane::EditorContext MorlaneTemplateAudioProcessor::editorContext()
{
    // Filled by position, so the order here must match what EditorContext expects.
    return {parameters,  sequencerData, currentStep, presetManager, preferenceManager, stateChangeAnnouncer,
            editHistory, hostTempo,     audioPeaks,  hostTransport, lastTrigger};
}

int MorlaneTemplateAudioProcessor::getNumPrograms()
{
    // Some hosts do not cope with a count of 0, so one unnamed program is reported and changes to
    // it are ignored.
    return 1;
}

int MorlaneTemplateAudioProcessor::getCurrentProgram()
{
    return 0;
}

void MorlaneTemplateAudioProcessor::setCurrentProgram(int) {}

const juce::String MorlaneTemplateAudioProcessor::getProgramName(int)
{
    return {};
}

void MorlaneTemplateAudioProcessor::changeProgramName(int, const juce::String&) {}

void MorlaneTemplateAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    writeState(destData);
}

void MorlaneTemplateAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}
