/*
 * Builds a fresh plugin processor for the tests that need one and checks what a host can ask of
 * it: fixed answers, accepted bus layouts, parameters and their texts, and the product's name and
 * path constants. The layout and typed-text checks are table driven: a struct holds one row, a
 * parameterised fixture hands it to the test body, and the instantiation lists the rows. Tables
 * hold plain units such as ms or dB while the host side works in 0 to 1, so the tests convert
 * between the two through the parameter's own range. One test processes audio, and there the order
 * is bus layout, prepareToPlay, processBlock.
 */
#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Set = juce::AudioChannelSet;

// Describes one input bus and one output bus. A processor built with a sidechain has two input
// buses, so its test appends a second entry to the result.
juce::AudioProcessor::BusesLayout layout(const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.outputBuses.add(out);
    return l;
}

TEST(ProcessorShell, AnswersTheHostsFixedQuestions)
{
    MorlaneTemplateAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Pulsane v3");
    EXPECT_TRUE(processor.acceptsMidi()); // notes trigger the clock and choose patterns
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ(processor.getTailLengthSeconds(), 1.0);
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getBusCount(true), 1);
    EXPECT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);
    // Read before any prepareToPlay or processBlock, so these are the values a reader sees until
    // the first block has run.
    EXPECT_EQ(processor.hostTempo.load(), 120.0f);
    EXPECT_EQ(processor.currentStep.load(), 0);
}

TEST(ProcessorShell, ProgramCallsWithAnyIndexChangeNothing)
{
    MorlaneTemplateAudioProcessor processor;
    // With one program, only index 0 exists. The negative and extreme values would go out of
    // bounds if an index were ever used for a lookup.
    for (int index : {-1000000, -1, 0, 1, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
    {
        processor.setCurrentProgram(index);
        processor.changeProgramName(index, "renamed");
        // The name stays empty for index 0 as well, although the line before has just tried to
        // rename it.
        EXPECT_EQ(processor.getProgramName(index), "") << index;
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        EXPECT_EQ(processor.getNumPrograms(), 1);
    }
}

// Channel sets are made inside the test: the table itself outlives the
// framework's leak checks at exit.
using SetFactory = Set (*)();

struct LayoutCase
{
    const char* name;
    // Called once per test to build the channel sets; a captureless function pointer leaves
    // nothing in the row to destroy.
    SetFactory in, out;
    bool supported;
};

class BusLayouts : public testing::TestWithParam<LayoutCase>
{
};

// The accepted pairs are mono to mono, mono to stereo and stereo to stereo. Narrowing stereo to
// mono is refused, and so is a disabled bus on either side.
TEST_P(BusLayouts, OnlyThreePairsAreAccepted)
{
    MorlaneTemplateAudioProcessor processor;
    const auto& c = GetParam();
    EXPECT_EQ(processor.checkBusesLayoutSupported(layout(c.in(), c.out())), c.supported) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BusLayouts,
                         testing::Values(LayoutCase{"mono-mono", &Set::mono, &Set::mono, true},
                                         LayoutCase{"mono-stereo", &Set::mono, &Set::stereo, true},
                                         LayoutCase{"stereo-stereo", &Set::stereo, &Set::stereo, true},
                                         LayoutCase{"stereo-mono", &Set::stereo, &Set::mono, false},
                                         LayoutCase{"5.1-5.1", &Set::create5point1, &Set::create5point1, false},
                                         LayoutCase{"stereo-5.1", &Set::stereo, &Set::create5point1, false},
                                         LayoutCase{"disabled-stereo", &Set::disabled, &Set::stereo, false},
                                         LayoutCase{"stereo-disabled", &Set::stereo, &Set::disabled, false},
                                         LayoutCase{"disabled-disabled", &Set::disabled, &Set::disabled, false},
                                         LayoutCase{"quad-quad", &Set::quadraphonic, &Set::quadraphonic, false}));

TEST(BusLayoutsEdge, EmptyBusListsCountAsDisabledAndNeverAssert)
{
    MorlaneTemplateAudioProcessor processor;
    juce::AudioProcessor::BusesLayout empty;
    EXPECT_FALSE(processor.checkBusesLayoutSupported(empty));
    // A valid stereo output does not make up for the missing input entry.
    juce::AudioProcessor::BusesLayout onlyOutput;
    onlyOutput.outputBuses.add(Set::stereo());
    EXPECT_FALSE(processor.checkBusesLayoutSupported(onlyOutput));
}

// Main pair and sidechain are judged independently, so the test crosses four of each: of the 16
// combinations the 9 with a supported main pair and a supported sidechain must pass.
TEST(BusLayoutsWithSidechain, TheSidechainIsOffMonoOrStereoBesideTheThreeMainPairs)
{
    MorlaneTemplateAudioProcessor processor(MorlaneTemplateAudioProcessor::Buses::withSidechain);
    ASSERT_EQ(processor.getBusCount(true), 2);
    EXPECT_EQ(processor.getBus(true, 1)->getName(), "Sidechain");
    EXPECT_FALSE(processor.getBus(true, 1)->isEnabled()); // until the host switches it on
    // The disabled sidechain adds no channels, so the total is the stereo main input alone.
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    const struct
    {
        SetFactory in, out;
        bool supported;
    } mains[] = {{&Set::mono, &Set::mono, true},
                 {&Set::mono, &Set::stereo, true},
                 {&Set::stereo, &Set::stereo, true},
                 {&Set::stereo, &Set::mono, false}};
    const struct
    {
        SetFactory set;
        bool supported;
    } sidechains[] = {{&Set::disabled, true}, {&Set::mono, true}, {&Set::stereo, true}, {&Set::create5point1, false}};
    for (const auto& main : mains)
        for (const auto& sidechain : sidechains)
        {
            auto l = layout(main.in(), main.out());
            // A disabled sidechain is still added as an entry, which keeps two input buses in the
            // layout, as the processor has.
            l.inputBuses.add(sidechain.set());
            EXPECT_EQ(processor.checkBusesLayoutSupported(l), main.supported && sidechain.supported)
                << main.in().getDescription() << " to " << main.out().getDescription() << ", sidechain "
                << sidechain.set().getDescription();
        }
}

TEST(ProcessorShell, MonoInputFeedsBothOutputs)
{
    MorlaneTemplateAudioProcessor processor;
    // Must precede prepareToPlay, which sets the processor up for the layout in force. The
    // assertion stops the test here because the rest means nothing unless the input is mono.
    ASSERT_TRUE(processor.setBusesLayout(layout(Set::mono(), Set::stereo())));
    processor.prepareToPlay(48000.0, 64);
    // Processing is in place, so the buffer has as many channels as the larger side: one input,
    // two outputs. Channel 1 therefore arrives holding no input at all.
    juce::AudioBuffer<float> buffer(2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample(0, i, std::sin(0.1f * static_cast<float>(i)));
        buffer.setSample(1, i, 7.0f); // whatever the host left in the surplus channel
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int i = 0; i < 64; ++i)
    {
        // The input was overwritten in place, so the expected sine is computed again. The
        // comparison is exact: with no play head and default settings the signal passes unscaled,
        // and any trace of the 7.0 in channel 1 fails the next line.
        EXPECT_EQ(buffer.getSample(0, i), std::sin(0.1f * static_cast<float>(i)));
        EXPECT_EQ(buffer.getSample(1, i), buffer.getSample(0, i));
    }
}

struct ParameterCase
{
    // Points at the shared id constant, so the test follows the constant and repeats no id text.
    const juce::String* id;
    const char* name;
    float start, end, defaultValue;
    // Counts the values, both ends included: a range of 1 to 8 has 8 steps, and a choice running 0
    // to 2 has 3.
    int steps;       // 0 for continuous
    int versionHint; // 1 for those added after the first release
};

// Hosts may address parameters by index, so the position in the list is checked along with the id.
// A new parameter needs a row here at its own position.
TEST(Parameters, TheSevenThenTheTriggersInHostIndexOrderWithTheirRangesAndDefaults)
{
    const ParameterCase expected[] = {
        {&morlane::kParameter_PatternNumber, "Pattern", 1, 8, 1, 8, 0},
        {&morlane::kParameter_SequencerRateN, "Seq Rate Num", 1, 16, 1, 16, 0},
        {&morlane::kParameter_SequencerRateD, "Seq Rate Denom", 1, 32, 16, 32, 0},
        {&morlane::kParameter_SequencerSwing, "Seq Swing", 20, 80, 50, 0, 0},
        {&morlane::kParameter_EnvelopeShape, "Envelope Shape", -100, 100, 0, 0, 0},
        {&morlane::kParameter_EnvelopeLag, "Envelope Lag", 1, 300, 5, 0, 0},
        {&morlane::kParameter_EnvelopeDepth, "Envelope Depth", 0, 200, 100, 0, 0},
        {&morlane::kParameter_TriggerMode, "Trigger Mode", 0, 2, 0, 3, 1},
        {&morlane::kParameter_TriggerThreshold, "Trigger Threshold", -60, 0, -24, 0, 1},
        {&morlane::kParameter_TriggerHoldoff, "Trigger Hold-off", 10, 1000, 50, 0, 1},
        {&morlane::kParameter_OneShot, "One Shot", 0, 1, 0, 2, 1},
    };
    MorlaneTemplateAudioProcessor processor;
    const auto& all = processor.getParameters();
    // Stops on a different count, since the loop below uses the same index for the table and a
    // longer list would read past its end.
    ASSERT_EQ(all.size(), 11);
    for (int i = 0; i < all.size(); ++i)
    {
        const auto& e = expected[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        ASSERT_NE(parameter, nullptr);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(parameter->getParameterID(), *e.id);
        // The list the host walks and the lookup by id must lead to the same object, not merely to
        // equal settings.
        EXPECT_EQ(parameter, processor.parameters.getParameter(*e.id));
        EXPECT_EQ(parameter->getName(100), e.name);
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_EQ(parameter->getVersionHint(), e.versionHint);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());
        EXPECT_EQ(parameter->getNormalisableRange().start, e.start);
        EXPECT_EQ(parameter->getNormalisableRange().end, e.end);
        // getDefaultValue is normalised, so it is converted back to plain units. The raw value on
        // the next line is already plain and shows that a new instance starts at the default.
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), e.defaultValue);
        EXPECT_FLOAT_EQ(processor.parameters.getRawParameterValue(*e.id)->load(), e.defaultValue);
        if (e.steps > 0)
        {
            EXPECT_EQ(parameter->getNumSteps(), e.steps);
        }
    }
    EXPECT_EQ(processor.parameters.state.getType().toString(), "Parameters");
}

TEST(Parameters, LagUsesTheCubicCurve)
{
    MorlaneTemplateAudioProcessor processor;
    auto* lag = processor.parameters.getParameter(morlane::kParameter_EnvelopeLag);
    // Halfway along the control gives 1 + 299 * 0.5^3 = 38.375 ms, where a linear range would give
    // 150.5. The cube leaves more travel for short lags.
    EXPECT_NEAR(lag->convertFrom0to1(0.5f), 38.375f, 1e-4f);
    EXPECT_EQ(lag->getText(0.5f, 100), "38.4 ms");
    EXPECT_EQ(lag->getText(lag->getDefaultValue(), 100), "5.0 ms");
}

struct TextCase
{
    // A pointer reads nothing from the string while the table is being built, so a row does not
    // depend on the id having been constructed by then.
    const juce::String* id;
    const char* typed;
    float plain;
};

class ValueFromText : public testing::TestWithParam<TextCase>
{
};

// Whatever is typed must end up as a finite number from 0 to 1, which is then converted back and
// compared in plain units.
TEST_P(ValueFromText, IsClampedAndFinite)
{
    MorlaneTemplateAudioProcessor processor;
    const auto& c = GetParam();
    auto* parameter = processor.parameters.getParameter(*c.id);
    const float normalised = parameter->getValueForText(c.typed);
    // Asserted first, because a NaN would make the range checks below fail without saying why.
    ASSERT_TRUE(std::isfinite(normalised)) << c.typed;
    EXPECT_GE(normalised, 0.0f);
    EXPECT_LE(normalised, 1.0f);
    EXPECT_NEAR(parameter->convertFrom0to1(normalised), c.plain, 1e-3f) << c.typed;
}

// Text without a usable number, "nan" included, gives the start of the range, and overflow gives
// the nearer end: "1e999" for swing becomes 80. "-0" counts as zero, so it clamps to 20 for swing
// but stays 0 for the shape. Choices match by name, ignoring case and outer spaces; "2" is no name
// and falls back to choice 0, not to index 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueFromText,
    testing::Values(
        TextCase{&morlane::kParameter_SequencerSwing, "25 %", 25},
        TextCase{&morlane::kParameter_SequencerSwing, "", 20}, TextCase{&morlane::kParameter_SequencerSwing, "abc", 20},
        TextCase{&morlane::kParameter_SequencerSwing, "1e999", 80},
        TextCase{&morlane::kParameter_SequencerSwing, "nan", 20},
        TextCase{&morlane::kParameter_SequencerSwing, "-0", 20}, TextCase{&morlane::kParameter_EnvelopeShape, "-0", 0},
        TextCase{&morlane::kParameter_EnvelopeShape, "-1e999", -100},
        TextCase{&morlane::kParameter_EnvelopeLag, "nan", 1}, TextCase{&morlane::kParameter_EnvelopeLag, "120 ms", 120},
        TextCase{&morlane::kParameter_EnvelopeDepth, "1e999", 200},
        TextCase{&morlane::kParameter_PatternNumber, "12", 8}, TextCase{&morlane::kParameter_PatternNumber, "abc", 1},
        TextCase{&morlane::kParameter_SequencerRateN, "12", 12}, TextCase{&morlane::kParameter_SequencerRateD, "", 1},
        TextCase{&morlane::kParameter_SequencerRateD, "-0", 1}, TextCase{&morlane::kParameter_TriggerMode, "MIDI", 1},
        TextCase{&morlane::kParameter_TriggerMode, " audio ", 2}, TextCase{&morlane::kParameter_TriggerMode, "2", 0},
        TextCase{&morlane::kParameter_OneShot, "on", 1}, TextCase{&morlane::kParameter_TriggerThreshold, "-30 dB", -30},
        TextCase{&morlane::kParameter_TriggerThreshold, "-100", -60},
        TextCase{&morlane::kParameter_TriggerHoldoff, "20 ms", 20},
        TextCase{&morlane::kParameter_TriggerHoldoff, "nan", 10}));

TEST(Parameters, TriggerTextsAreTheChoicesDecibelsAndMilliseconds)
{
    MorlaneTemplateAudioProcessor processor;
    // getText takes a normalised value, so the plain one goes through the parameter's range first.
    const auto text = [&processor](const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters.getParameter(id);
        return parameter->getText(parameter->convertTo0to1(plain), 100);
    };
    EXPECT_EQ(text(morlane::kParameter_TriggerMode, 0), "Sync");
    EXPECT_EQ(text(morlane::kParameter_TriggerMode, 1), "MIDI");
    EXPECT_EQ(text(morlane::kParameter_TriggerMode, 2), "Audio");
    EXPECT_EQ(text(morlane::kParameter_OneShot, 0), "Off");
    EXPECT_EQ(text(morlane::kParameter_OneShot, 1), "On");
    EXPECT_EQ(text(morlane::kParameter_TriggerThreshold, -24), "-24.0 dB");
    EXPECT_EQ(text(morlane::kParameter_TriggerThreshold, 0), "0.0 dB");
    EXPECT_EQ(text(morlane::kParameter_TriggerHoldoff, 10), "10.0 ms");
    // The decimal shown at 10.0 ms is dropped at this size.
    EXPECT_EQ(text(morlane::kParameter_TriggerHoldoff, 1000), "1000 ms");
}

TEST(Parameters, IntegerTextsAreWholeNumbers)
{
    MorlaneTemplateAudioProcessor processor;
    auto* numerator = processor.parameters.getParameter(morlane::kParameter_SequencerRateN);
    // 16 is the top of the range and comes back without a decimal point, though the value is held
    // as a float.
    EXPECT_EQ(numerator->getText(numerator->convertTo0to1(16.0f), 100), "16");
    EXPECT_EQ(numerator->getText(numerator->getDefaultValue(), 100), "1");
}

// The preset paths contain the product name and its major version, so changing either would make
// the plugin look in another folder than the one holding existing presets.
TEST(Identity, ConstantsAreTheProductsNames)
{
    EXPECT_EQ(morlane::kManufacturer, "Morlane");
    EXPECT_EQ(morlane::kProductVersion, "3.0.1");
    EXPECT_EQ(morlane::kPresetExtension, "*.ml");
    EXPECT_EQ(morlane::kProductPresetPath, "~/.local/share/Morlane/Pulsane v3/Presets");
    EXPECT_EQ(morlane::kDefaultPresetPath, "~/.local/share/Morlane/Pulsane v3/Presets/Factory/Default.ml");
}
} // namespace
