#include "plugin/shell/processor.h"

#include "engine/identity.h"
#include "plugin/shell/processor_editor.h"
#include "state/parameter_set.h"
#include "state/plugin_state.h"

MorlaneTemplateAudioProcessor::MorlaneTemplateAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr), presetManager(parameters, &sequencerData, morlane::kNumLanes, morlane::kLaneNames),
      preferenceManager(morlane::kManufacturer, morlane::kProductName)
{
    presetManager.editHistory = &editHistory;
    engine.setPeaks(&audioPeaks);
    engine.setTransportOut(&hostTransport);
    morlane::addPluginParameters(parameters);

    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue(morlane::kParameterTable[i].id);

    // A fresh instance holds what the default preset holds, unedited; loads and
    // saves of presets change the host's project.
    presetManager.edits.markClean();
    presetManager.onStateChanged = [this] { stateChangeAnnouncer.markChanged(); };
}

MorlaneTemplateAudioProcessor::~MorlaneTemplateAudioProcessor() = default;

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

void MorlaneTemplateAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    morlane::ParameterValues values;
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameterValues[i]->load();

    const auto host = transport.follow(morlane::readHostPosition(getPlayHead()), buffer.getNumSamples(),
                                       engine.getClock().getSampleRate());
    engine.process(buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), host, values);
}

bool MorlaneTemplateAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    if (in == mono && out == mono)
        return true;
    if (in == mono && out == stereo)
        return true;
    if (in == stereo && out == stereo)
        return true;
    return false;
}

bool MorlaneTemplateAudioProcessor::acceptsMidi() const
{
    return false;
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
    return new MorlaneTemplateAudioProcessorEditor(*this);
}

morlane::EditorContext MorlaneTemplateAudioProcessor::editorContext()
{
    return {parameters,           sequencerData, currentStep, presetManager, preferenceManager,
            stateChangeAnnouncer, editHistory,   hostTempo,   audioPeaks,    hostTransport};
}

int MorlaneTemplateAudioProcessor::getNumPrograms()
{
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
    morlane::PluginState::writeChunk(parameters, presetManager, sequencerData, destData);
}

void MorlaneTemplateAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // What was restored is the state from now on, edited or not as it says; the
    // host is told at once, with or without a window open.
    if (morlane::PluginState::restoreChunk(data, sizeInBytes, parameters, presetManager, sequencerData))
    {
        stateChangeAnnouncer.markChanged();
        stateChangeAnnouncer.flush();
    }
}
