// The module against what release 3.0.1 answered and saved (tests/host/fixtures):
// hosts see the same factory, buses, units and parameters, sessions saved with
// 3.0.1 restore identically, bypass included, and what the module saves is
// byte for byte what 3.0.1 saved for the same state, so 3.0.1 reads it.

#include "session_fixtures.h"
#include "support/host/bundle_under_test.h"
#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"
#include "vst3_answers.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <vector>

namespace
{
using namespace Steinberg;
using host::ParameterChanges;
using host::RawPlugin;

constexpr Vst::ParamID kBypass = 0x62797073;
constexpr int32 kBlock = 512;

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One block of a test signal with the host's changes; true when the output is the input.
bool passesUnchanged(RawPlugin& plugin, ParameterChanges* changes = nullptr)
{
    std::vector<float> in(kBlock * 2), out(kBlock * 2, 0.0f);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
    float* inputs[2] = {in.data(), in.data() + kBlock};
    float* outputs[2] = {out.data(), out.data() + kBlock};
    Vst::ProcessContext context{};
    context.state =
        Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    EXPECT_EQ(plugin.process(kBlock, inputs, outputs, &context, changes), kResultOk);
    return in == out;
}

// The plug-in's own document in a component state (the chunk before the trailer).
std::unique_ptr<juce::XmlElement> documentOf(const juce::MemoryBlock& state)
{
    return juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
}

// A session handed back as hosts hand it: to the component, then to the controller.
bool restore(RawPlugin& plugin, const juce::MemoryBlock& state)
{
    host::MemoryStream stream(state);
    const bool restored = plugin.component->setState(&stream) == kResultOk;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    plugin.controller->setComponentState(&stream);
    return restored;
}

double savedParameter(const juce::MemoryBlock& state, const juce::String& id)
{
    auto document = documentOf(state);
    auto* parameters = document != nullptr ? document->getChildByName("Parameters") : nullptr;
    auto* parameter = parameters != nullptr ? parameters->getChildByAttribute("id", id) : nullptr;
    return parameter != nullptr ? parameter->getDoubleAttribute("value") : std::nan("");
}

// The parameters this release adds, which 3.0.1 does not know, and their defaults.
const std::pair<const char*, double> kTriggerDefaults[] = {
    {"TriggerMode", 0.0}, {"TriggerThreshold", -24.0}, {"TriggerHoldoff", 50.0}, {"OneShot", 0.0}};

// A component state's document as single-line text, without the trigger parameters.
juce::String documentWithoutTriggers(const juce::MemoryBlock& state)
{
    auto document = documentOf(state);
    if (document == nullptr)
        return {};
    if (auto* parameters = document->getChildByName("Parameters"))
        for (const auto& [id, defaultValue] : kTriggerDefaults)
            while (auto* parameter = parameters->getChildByAttribute("id", id))
                parameters->removeChildElement(parameter, true);
    return document->toString(juce::XmlElement::TextFormat().singleLine());
}

// The trailer after the chunk: the last 60 bytes.
juce::MemoryBlock trailerOf(const juce::MemoryBlock& state)
{
    return state.getSize() < 60 ? juce::MemoryBlock() : juce::MemoryBlock(state.begin() + state.getSize() - 60, 60);
}

// The host moves every trigger parameter away from its default.
void moveTheTriggers(RawPlugin& plugin)
{
    ParameterChanges changes;
    for (const auto& [title, value] : host::kTriggerSessionValues)
        changes.set(plugin.parameterID(title), value);
    passesUnchanged(plugin, &changes);
}

// A home with the per-user factory presets, as 3.0.1 always took them: a fresh instance
// names the same default preset as it did (without them it names the bundle's own).
class Compatibility : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(module.factory(), nullptr) << module.error();
        ASSERT_TRUE(home.getChildFile(".local/share/Morlane/Pulsane v3/Presets/Factory").createDirectory());
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", userHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    const juce::String userHome{juce::SystemStats::getEnvironmentVariable("HOME", {})};
    const juce::File home{juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile("pulsane-compatibility-" + juce::Uuid().toString())};

    void open(RawPlugin& plugin)
    {
        ASSERT_TRUE(plugin.create(*module.factory()));
        ASSERT_TRUE(plugin.start(kBlock));
    }

    host::Vst3Module module{host::bundleUnderTest()};
};

// Where the module answers otherwise than 3.0.1, on purpose: the fixture's lines, and ours.
// What this release adds (the sidechain and event buses, the trigger parameters before the
// bypass) comes in beside 3.0.1's answers, which stay as they were; the added parameters'
// answers are answers-additions.txt (tests/host/fixtures/README.md), in before `now`.
struct AnswersChanged
{
    const char* before;
    const char* now;
    bool additionsBefore = false;
};

const AnswersChanged kAnswersChanged[] = {
    // A class asked for an interface it lacks: kNoInterface, as the SDK defines it.
    {"createInstance(component as IEditController) 1 0", "createInstance(component as IEditController) -1 0"},
    // The sidechain: an auxiliary input, off until the host switches it on.
    {"buses audio in 1\n  bus 0 0: media 0 direction 0 channels 2 name \"Input\" type 0 flags 1\n  bus 1 1\n",
     "buses audio in 2\n  bus 0 0: media 0 direction 0 channels 2 name \"Input\" type 0 flags 1\n"
     "  bus 1 0: media 0 direction 0 channels 2 name \"Sidechain\" type 1 flags 0\n  bus 2 1\n"},
    // The notes: one event input.
    {"buses event in 0\n  bus 0 1\n",
     "buses event in 1\n  bus 0 0: media 1 direction 0 channels 16 name \"MIDI In\" type 0 flags 1\n  bus 1 1\n"},
    {"getBusArrangement(in, 1) 1\nactivateBus(audio in 1) 1\nactivateBus(event in 0) 1\n",
     "getBusArrangement(in, 1) 0\nactivateBus(audio in 1) 0\nactivateBus(event in 0) 0\n"},
    // The four trigger parameters, then the bypass.
    {"parameters 8\n", "parameters 12\n"},
    {"parameter 7 0: id 1652125811 \"Bypass\"", "parameter 11 0: id 1652125811 \"Bypass\"", true},
};

TEST(Vst3Answers, TheModuleAnswersAsReleaseThreePointZeroOneWithTheAdditions)
{
    juce::String fixture = host::sessionFixtureFolder().getChildFile("answers-3.0.1.txt").loadFileAsString();
    const auto additions = host::sessionFixtureFolder().getChildFile("answers-additions.txt").loadFileAsString();
    ASSERT_TRUE(fixture.isNotEmpty());
    ASSERT_TRUE(additions.startsWith("parameter 7 0: ")) << additions;
    for (const auto& change : kAnswersChanged)
    {
        ASSERT_TRUE(fixture.contains(change.before)) << change.before;
        ASSERT_EQ(fixture.indexOf(change.before), fixture.lastIndexOf(change.before)) << "not once: " << change.before;
        fixture = fixture.replace(change.before, (change.additionsBefore ? additions : juce::String()) + change.now);
    }
    const auto expected = linesOf(fixture.toStdString());
    const auto actual = linesOf(host::describeVst3Answers(host::bundleUnderTest()));
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i)
    {
        const auto& want = i < expected.size() ? expected[i] : std::string("(nothing)");
        const auto& got = i < actual.size() ? actual[i] : std::string("(nothing)");
        ASSERT_EQ(got, want) << "line " << i + 1;
    }
}

// 3.0.1's sessions restore with the trigger parameters at their defaults, whatever they
// were before (3.0.1 played as the defaults do), and what is saved then is 3.0.1's session
// with the four beside its seven: the same document without them, the same trailer.
TEST_F(Compatibility, SessionsOfThreePointZeroOneRestoreWithTheTriggersAtTheirDefaults)
{
    for (const auto& fixture : host::kSessionFixtures)
    {
        SCOPED_TRACE(fixture.file);
        const auto saved = host::readSessionFixture(fixture);
        ASSERT_GT(saved.getSize(), 60u);
        RawPlugin plugin;
        open(plugin);
        moveTheTriggers(plugin);
        ASSERT_TRUE(restore(plugin, saved));
        EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), fixture.bypassed ? 1.0 : 0.0);
        // The busy patterns shape the audio unless the session was bypassed; the default passes it.
        EXPECT_EQ(passesUnchanged(plugin), fixture.bypassed || !fixture.busy);
        const auto state = plugin.getState();
        EXPECT_EQ(documentWithoutTriggers(state), documentWithoutTriggers(saved));
        EXPECT_TRUE(trailerOf(state) == trailerOf(saved));
        for (const auto& [id, defaultValue] : kTriggerDefaults)
            EXPECT_EQ(savedParameter(state, id), defaultValue) << id;
    }
}

TEST_F(Compatibility, WhatTheModuleSavesIsWhatThreePointZeroOneSavedWithTheTriggersBeside)
{
    for (const auto& fixture : host::kSessionFixtures)
    {
        SCOPED_TRACE(fixture.file);
        RawPlugin plugin;
        open(plugin);
        if (fixture.busy)
        {
            ASSERT_TRUE(plugin.setState(host::busyChunk()));
            ParameterChanges depth;
            depth.set(plugin.parameterID("Envelope Depth"), 0.8);
            passesUnchanged(plugin, &depth);
        }
        if (fixture.bypassed)
        {
            ParameterChanges bypass;
            bypass.set(kBypass, 1.0);
            passesUnchanged(plugin, &bypass);
        }
        const auto state = plugin.getState();
        const auto saved = host::readSessionFixture(fixture);
        EXPECT_EQ(documentWithoutTriggers(state), documentWithoutTriggers(saved));
        EXPECT_TRUE(trailerOf(state) == trailerOf(saved));
        for (const auto& [id, defaultValue] : kTriggerDefaults)
            EXPECT_EQ(savedParameter(state, id), defaultValue) << id;
    }
}

// A session of this release (made by this build, tests/host/fixtures/README.md) is what
// 3.0.1 reads: its chunk and trailer framed as 3.0.1 framed them, its document 3.0.1's
// document of the same state (busy.vst3state) with the trigger parameters as four more
// "PARAM" elements of the same form, which 3.0.1's reader passes over (it takes each
// parameter it knows by its "id"). This build restores it and saves it unchanged.
TEST_F(Compatibility, ASessionOfThisReleaseHasTheShapeThreePointZeroOneReads)
{
    const auto session = host::readSessionFixture(host::kTriggerSessionFixture);
    const auto busy = host::readSessionFixture(host::kSessionFixtures[1]);
    ASSERT_GT(session.getSize(), 69u);
    const auto* bytes = static_cast<const juce::uint8*>(session.getData());
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes), 0x21324356u); // "VC2!"
    EXPECT_EQ(length + 9 + 60, session.getSize());
    EXPECT_EQ(bytes[8 + length], 0);
    EXPECT_TRUE(trailerOf(session) == trailerOf(busy));

    const auto document = documentOf(session);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getNumAttributes(), 2); // presetPath, presetEdited
    ASSERT_EQ(document->getNumChildElements(), 2);
    const auto* parameters = document->getChildElement(0);
    EXPECT_EQ(parameters->getTagName(), "Parameters");
    EXPECT_EQ(document->getChildElement(1)->getTagName(), "Sequencer");
    juce::StringArray ids;
    for (const auto* parameter : parameters->getChildIterator())
    {
        EXPECT_EQ(parameter->getTagName(), "PARAM");
        EXPECT_EQ(parameter->getNumAttributes(), 2);
        EXPECT_TRUE(parameter->hasAttribute("value"));
        ids.add(parameter->getStringAttribute("id"));
    }
    EXPECT_EQ(ids.joinIntoString(" "), "PatternNumber SequencerRateNum SequencerRateDenom SequencerSwing EnvelopeShape "
                                       "EnvelopeLag EnvelopeDepth TriggerMode TriggerThreshold TriggerHoldoff OneShot");
    EXPECT_EQ(documentWithoutTriggers(session), documentWithoutTriggers(busy));

    RawPlugin plugin;
    open(plugin);
    ASSERT_TRUE(restore(plugin, session));
    EXPECT_TRUE(plugin.getState() == session);
}

// Any release restores a session of this one with its patterns and its seven parameters
// (this build the trigger parameters too). Run against 3.0.1's bundle (--bundle) it shows
// that 3.0.1 reads what this release saves.
TEST_F(Compatibility, ASessionOfThisReleaseRestoresItsPatternsAndParameters)
{
    const auto session = host::readSessionFixture(host::kTriggerSessionFixture);
    RawPlugin plugin;
    open(plugin);
    ASSERT_TRUE(restore(plugin, session));
    const auto state = plugin.getState();
    EXPECT_EQ(documentWithoutTriggers(state), documentWithoutTriggers(session));
    if (plugin.parameterID("Trigger Mode") != Vst::kNoParamId)
    {
        for (const auto& [id, defaultValue] : kTriggerDefaults)
            EXPECT_EQ(savedParameter(state, id), savedParameter(session, id)) << id;
    }
    // The busy patterns in the audio mode: the sound is shaped.
    EXPECT_FALSE(passesUnchanged(plugin));
}

// The host applies its own values first, then hands the session back: the
// bypass the session carries wins, whichever way.
TEST_F(Compatibility, TheSessionsBypassWinsOverTheHostsValue)
{
    for (const bool sessionBypassed : {false, true})
    {
        SCOPED_TRACE(sessionBypassed ? "bypassed session" : "active session");
        RawPlugin plugin;
        open(plugin);
        ParameterChanges host;
        host.set(kBypass, sessionBypassed ? 0.0 : 1.0);
        passesUnchanged(plugin, &host);
        ASSERT_TRUE(restore(plugin, host::readSessionFixture(host::kSessionFixtures[sessionBypassed ? 2 : 1])));
        EXPECT_EQ(passesUnchanged(plugin), sessionBypassed);
    }
}

// A damaged trailer never takes the chunk with it, nor reads outside the state.
TEST_F(Compatibility, ADamagedTrailerLeavesTheChunkAndTheBypassSound)
{
    const auto saved = host::readSessionFixture(host::kSessionFixtures[2]);
    const auto size = saved.getSize();
    const auto withBytes = [&](size_t at, std::initializer_list<int> bytes)
    {
        auto damaged = saved;
        for (const int byte : bytes)
            damaged[at++] = static_cast<char>(byte);
        return damaged;
    };
    const struct
    {
        const char* name;
        juce::MemoryBlock state;
        bool restored;
        double bypass; // the host had switched it on before
    } cases[] = {
        {"tree size beyond the state", withBytes(size - 23, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}), true,
         1.0},
        {"tree size zero", withBytes(size - 23, {0, 0, 0, 0, 0, 0, 0, 0}), true, 1.0},
        {"identifier changed", withBytes(size - 1, {'b'}), true, 1.0},
        {"tree garbled", withBytes(size - 52, {0x12, 0x9c, 0xff, 0x00, 0x7f, 0x80, 0x01, 0xfe}), true, 1.0},
        {"bypass value garbled", withBytes(size - 25, {0x05}), true, 1.0},
        {"cut short", juce::MemoryBlock(saved.getData(), 20), false, 1.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RawPlugin plugin;
        open(plugin);
        ParameterChanges bypass;
        bypass.set(kBypass, 1.0);
        passesUnchanged(plugin, &bypass);
        restore(plugin, c.state);
        const auto document = documentOf(plugin.getState());
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->getStringAttribute("presetPath").endsWith("Busy Session.ml"), c.restored);
        EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), c.bypass);
    }
}

// Automation a host recorded on 3.0.1's parameter numbers moves the same parameters.
TEST_F(Compatibility, AutomationOnThePublishedNumbersReachesTheSameParameters)
{
    const struct
    {
        Vst::ParamID id; // as answers-3.0.1.txt gives them
        const char* parameter;
        double normalised, saved;
    } cases[] = {{605746905, "PatternNumber", 1.0, 8.0},       {629291157, "SequencerRateNum", 1.0, 16.0},
                 {1296189434, "SequencerRateDenom", 0.0, 1.0}, {791049421, "SequencerSwing", 1.0, 80.0},
                 {123789713, "EnvelopeShape", 0.25, -50.0},    {24702850, "EnvelopeLag", 1.0, 300.0},
                 {109862067, "EnvelopeDepth", 0.0, 0.0}};
    RawPlugin plugin;
    open(plugin);
    ParameterChanges changes;
    for (const auto& c : cases)
        changes.set(c.id, c.normalised);
    passesUnchanged(plugin, &changes);
    const auto state = plugin.getState();
    for (const auto& c : cases)
        EXPECT_NEAR(savedParameter(state, c.parameter), c.saved, 1.0e-4) << c.parameter;
}
} // namespace
