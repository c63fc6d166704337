// The baseline the module benchmarks compare the plug-in with: the plainest
// plug-in the framework makes, a stereo gain with one parameter and no editor,
// in the framework's own VST3 wrapper. A measurement fixture only; it is never
// installed.

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Scales the block in place by one gain value and saves that value as the whole state. The
// parameter is where host automation, processBlock and the two state calls meet, so prepareToPlay
// has nothing to set up and the remaining overrides give fixed answers.
class GainFixture final : public juce::AudioProcessor
{
public:
    GainFixture()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        // addParameter hands ownership to the processor; the member is a plain pointer for
        // reading, valid as long as the processor lives, and must not be deleted here.
        addParameter(gain = new juce::AudioParameterFloat(juce::ParameterID("gain", 1), "Gain", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override { return "Gain Fixture"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}

    // The parameter is read once per block, so a change takes effect at a block boundary, without
    // a ramp.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain(gain->get()); }
    using juce::AudioProcessor::processBlock;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        // In-place processing needs equal input and output sets; mono to mono therefore passes
        // too.
        return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet() &&
               !layouts.getMainInputChannelSet().isDisabled();
    }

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

    void getStateInformation(juce::MemoryBlock& destination) override
    {
        juce::MemoryOutputStream(destination, true).writeFloat(gain->get());
    }

    void setStateInformation(const void* data, int size) override
    {
        // The state holds the plain value but the setter takes a normalised one, hence the
        // conversion. The stream reads the host's bytes without copying them.
        gain->setValueNotifyingHost(
            gain->convertTo0to1(juce::MemoryInputStream(data, static_cast<size_t>(size), false).readFloat()));
    }

private:
    juce::AudioParameterFloat* gain = nullptr;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new GainFixture();
}
