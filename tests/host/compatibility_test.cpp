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

// Where the module answers otherwise than 3.0.1, on purpose: the fixture's line, and ours.
const std::pair<const char*, const char*> kAnswersChanged[] = {
    // A class asked for an interface it lacks: kNoInterface, as the SDK defines it.
    {"createInstance(component as IEditController) 1 0", "createInstance(component as IEditController) -1 0"},
    // More buses than the plug-in has are refused (3.0.1 answered kResultOk).
    {"setBusArrangements two inputs 0: in 0 0x3 (2), out 0 0x3 (2)",
     "setBusArrangements two inputs 1: in 0 0x3 (2), out 0 0x3 (2)"},
};

TEST(Vst3Answers, TheModuleAnswersAsReleaseThreePointZeroOne)
{
    juce::String fixture = host::sessionFixtureFolder().getChildFile("answers-3.0.1.txt").loadFileAsString();
    ASSERT_TRUE(fixture.isNotEmpty());
    for (const auto& [before, now] : kAnswersChanged)
    {
        ASSERT_TRUE(fixture.contains(before)) << before;
        fixture = fixture.replace(before, now);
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

TEST_F(Compatibility, SessionsOfThreePointZeroOneRestoreAndSaveIdentically)
{
    for (const auto& fixture : host::kSessionFixtures)
    {
        SCOPED_TRACE(fixture.file);
        const auto saved = host::readSessionFixture(fixture);
        ASSERT_GT(saved.getSize(), 60u);
        RawPlugin plugin;
        open(plugin);
        ASSERT_TRUE(restore(plugin, saved));
        EXPECT_EQ(plugin.controller->getParamNormalized(kBypass), fixture.bypassed ? 1.0 : 0.0);
        // The busy patterns shape the audio unless the session was bypassed; the default passes it.
        EXPECT_EQ(passesUnchanged(plugin), fixture.bypassed || !fixture.busy);
        EXPECT_TRUE(plugin.getState() == saved);
    }
}

TEST_F(Compatibility, WhatTheModuleSavesIsWhatThreePointZeroOneSaved)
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
        EXPECT_TRUE(plugin.getState() == host::readSessionFixture(fixture));
    }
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
