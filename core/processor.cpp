#include "core/processor.h"

#include "core/identity.h"
#include "core/parameters.h"
#include "ui/processor_editor.h"

MorlaneTemplateAudioProcessor::MorlaneTemplateAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr)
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
    destData.reset();
}

void MorlaneTemplateAudioProcessor::setStateInformation(const void*, int) {}
