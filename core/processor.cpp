/*
 * Connects the host to the envelope engine, the parameter tree, the presets and the saved session.
 * The constructor registers the parameters and caches a pointer to each one's live value;
 * processBlock loads those values once per buffer and hands them to the engine with the host's
 * position. Saving gathers the parameter tree, the preset path and the sequencer data into one
 * document, and loading puts the same three parts back.
 */
#include "core/processor.h"

#include "core/identity.h"
#include "core/parameters.h"
#include "core/state_document.h"
#include "ui/processor_editor.h"

// The null argument means the parameter tree has no undo manager. The preset manager is given the
// parameter tree and the address of the sequencer data, so it works on the same objects as the
// processor.
MorlaneTemplateAudioProcessor::MorlaneTemplateAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr),
      presetManager(parameters, &sequencerData, morlane::kNumLanes, {"level", "polarity", "divisions", "type"}),
      preferenceManager(morlane::kManufacturer, morlane::kProductName)
{
    morlane::addPluginParameters(parameters);
    // Assigning a valid tree ends the set-up of the parameters, so all of them must have been
    // created by now. The type name becomes the tag of the XML that getStateInformation makes from
    // the tree.
    parameters.state = juce::ValueTree("Parameters");

    // The order here must match the indices 0 to 6 in processBlock: swapping two entries would
    // feed one parameter's value to another's field without any error.
    const juce::String* ids[] = {&morlane::kParameter_PatternNumber,  &morlane::kParameter_SequencerRateN,
                                 &morlane::kParameter_SequencerRateD, &morlane::kParameter_SequencerSwing,
                                 &morlane::kParameter_EnvelopeShape,  &morlane::kParameter_EnvelopeLag,
                                 &morlane::kParameter_EnvelopeDepth};
    // An ID that was never registered yields a null pointer here, and processBlock dereferences
    // the pointers unchecked, so a new ID needs its parameter created first.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i] = parameters.getRawParameterValue(*ids[i]);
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

    // One set of values serves the whole buffer; a change that arrives later is picked up by the
    // next block.
    morlane::ParameterValues values;
    values.patternNumber = parameterValues[0]->load();
    values.rateNumerator = parameterValues[1]->load();
    values.rateDenominator = parameterValues[2]->load();
    values.swing = parameterValues[3]->load();
    values.shape = parameterValues[4]->load();
    values.lag = parameterValues[5]->load();
    values.depth = parameterValues[6]->load();

    // The play head's position is only valid inside this callback, so it is read here. With mono
    // in and stereo out the buffer has two channels but only the first carries input, which the
    // two channel counts tell the engine.
    engine.process(buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(),
                   morlane::readHostPosition(getPlayHead()), values);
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
    // Everything else is refused, stereo into mono included.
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
    // A fixed figure that does not follow the lag parameter; three times the longest lag of 300 ms
    // is 0.9 s.
    return 1.0;
}

bool MorlaneTemplateAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* MorlaneTemplateAudioProcessor::createEditor()
{
    // The caller takes ownership and deletes the editor.
    return new MorlaneTemplateAudioProcessorEditor(*this);
}

int MorlaneTemplateAudioProcessor::getNumPrograms()
{
    // At least one program is reported, even though there are none to switch, because some hosts
    // cope badly with zero.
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
    // copyState returns a separate copy with the latest parameter values flushed into it, so later
    // changes do not reach the XML.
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

    // The three parts are independent: one that the document lacks leaves the current parameters,
    // preset path or sequencer data as they are.
    const auto contents = StateDocument::readDocument(*document, parameters, presetManager.laneCount);
    if (contents.parameterState.isValid())
        parameters.replaceState(contents.parameterState);
    if (contents.presetPath.isNotEmpty())
        presetManager.setPresetPath(contents.presetPath);
    if (contents.sequencer.has_value())
        StateDocument::storeSequencerValues(*contents.sequencer, sequencerData);
}
