#include "core/processor.h"

#include "core/identity.h"
#include "core/parameters.h"
#include "core/state_document.h"
#include "ui/processor_editor.h"

MorlaneTemplateAudioProcessor::MorlaneTemplateAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr),
      presetManager(parameters, &sequencerData, morlane::kNumLanes, {"level", "polarity", "divisions", "type"}),
      preferenceManager(morlane::kManufacturer, morlane::kProductName)
{
    morlane::addPluginParameters(parameters);
    parameters.state = juce::ValueTree("Parameters");
}

MorlaneTemplateAudioProcessor::~MorlaneTemplateAudioProcessor() = default;

const juce::String MorlaneTemplateAudioProcessor::getName() const
{
    return morlane::kProductName;
}

void MorlaneTemplateAudioProcessor::prepareToPlay(double, int) {}

void MorlaneTemplateAudioProcessor::releaseResources() {}

void MorlaneTemplateAudioProcessor::reset() {}

void MorlaneTemplateAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();
    const int outputs = getTotalNumOutputChannels();

    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear(channel, 0, numSamples);

    // A mono input feeds both outputs.
    if (inputs == 1 && outputs > 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom(1, 0, buffer, 0, 0, numSamples);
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
    using morlane::StateDocument;
    const auto parameterState = parameters.copyState().createXml();
    const auto document = StateDocument::createStateElement(*parameterState, presetManager.presetPath, sequencerData,
                                                            presetManager.laneCount, presetManager.laneNames);
    StateDocument::writeChunk(*document, destData);
}

void MorlaneTemplateAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    using morlane::StateDocument;
    // A damaged chunk changes nothing; a sound one is read completely before any of it is applied.
    const auto document = StateDocument::parseChunk(data, sizeInBytes);
    if (document == nullptr)
        return;

    const auto contents = StateDocument::readDocument(*document, parameters, presetManager.laneCount);
    if (contents.parameterState.isValid())
        parameters.replaceState(contents.parameterState);
    if (contents.presetPath.isNotEmpty())
        presetManager.setPresetPath(contents.presetPath);
    if (contents.sequencer.has_value())
        StateDocument::storeSequencerValues(*contents.sequencer, sequencerData);
}
