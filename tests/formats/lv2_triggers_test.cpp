// The LV2 plug-ins' notes and sidechain in hosts: the headless lilv host sends MIDI events
// on the control port and feeds the sidechain plug-in's sidechain ports; jalv runs the
// plug-in on a JACK server of the test's own, its notes from a JACK MIDI port.

#include "audio_files.h"
#include "child_process.h"
#include "lv2_test_home.h"

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "support/plugin/jack_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using formats::runProcess;

const std::string kUri = PULSANE_LV2_URI;
const std::string kSidechainUri = kUri + "-sidechain";
constexpr double kRate = 48000.0;

// A state in a trigger mode, with one shot as given: every pattern two steps long, the
// first flat at full level, the second silent, a lag of 1 ms. At 120 bpm a sixteenth lasts
// 6000 samples (1/8: 12000), so a pass sounds for its first step, then stops.
juce::MemoryBlock firstStepState(float mode, bool oneShot, int denominator = 16)
{
    MorlaneTemplateAudioProcessor processor;
    for (int p = 0; p < morlane::kNumPatterns; ++p)
    {
        processor.sequencerData.patternLength[p].store(2.0f);
        processor.sequencerData.stepValues[p][morlane::kLaneLevel][1].store(0.0f);
    }
    const std::pair<const juce::String*, float> values[] = {
        {&morlane::kParameter_TriggerMode, mode},
        {&morlane::kParameter_OneShot, oneShot ? 1.0f : 0.0f},
        {&morlane::kParameter_EnvelopeLag, 1.0f},
        {&morlane::kParameter_SequencerRateD, static_cast<float>(denominator)}};
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameters.getParameter(*id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    return chunk;
}

class Lv2Triggers : public formats::Lv2TestHome
{
protected:
    // The headless host on in.wav with the state, more options; the left channel out.
    std::vector<float> run(const std::string& uri, const juce::MemoryBlock& state, std::vector<std::string> options,
                           std::string* out = nullptr)
    {
        home.getChildFile("trigger.state").replaceWithData(state.getData(), state.getSize());
        std::vector<std::string> arguments = {
            PULSANE_LV2_HOST, folder(), uri, path("in.wav"), path("out.wav"), "--state", path("trigger.state")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const auto result = runProcess(arguments, environment());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (out != nullptr)
            *out = result.out;
        const auto audio = formats::readAudio(home.getChildFile("out.wav"));
        if (!audio)
            return {};
        return {audio->buffer.getReadPointer(0), audio->buffer.getReadPointer(0) + audio->buffer.getNumSamples()};
    }

    // A constant signal, one or two channels, with clicks of 0.9 at the samples given.
    void writeSignal(const char* name, int channels, int length, float level, std::vector<int> clicks = {}) const
    {
        juce::AudioBuffer<float> signal(channels, length);
        for (int c = 0; c < channels; ++c)
        {
            juce::FloatVectorOperations::fill(signal.getWritePointer(c), level, length);
            for (const int at : clicks)
                signal.setSample(c, at, 0.9f);
        }
        ASSERT_TRUE(formats::writeAudio(home.getChildFile(name), signal, kRate));
    }
};

// In the MIDI mode with one shot: free-running until the first note (step 0 sounds from
// 0 to 5999, step 1 is silent to 11999), then one pass from each note at its sample, its
// silent end held; a note-on of velocity 0 is a note-off.
TEST_F(Lv2Triggers, MidiEventsOnTheControlPortStartThePatternAtTheirSample)
{
    writeSignal("in.wav", 2, 40000, 0.5f);
    const auto out =
        run(kUri, firstStepState(1.0f, true), {"--note", "8000:60", "--note", "20000:64:0", "--note", "30000:64:90"});
    ASSERT_EQ(out.size(), 40000u);
    EXPECT_NEAR(out[3000], 0.5f, 1.0e-4f);
    EXPECT_NEAR(out[7999], 0.0f, 1.0e-6f);
    EXPECT_NEAR(out[8300], 0.5f, 1.0e-4f) << "the note at 8000";
    EXPECT_NEAR(out[14500], 0.0f, 1.0e-6f);
    EXPECT_NEAR(out[20500], 0.0f, 1.0e-6f) << "held; velocity 0 started nothing";
    EXPECT_NEAR(out[29999], 0.0f, 1.0e-6f);
    EXPECT_NEAR(out[30300], 0.5f, 1.0e-4f);
}

// A pattern note chooses its pattern; the host hears of "PatternNumber" as of any change
// the plug-in makes itself.
TEST_F(Lv2Triggers, APatternNoteIsToldAsAChangeOfPatternNumber)
{
    writeSignal("in.wav", 2, 4096, 0.5f);
    std::string told;
    run(kUri, firstStepState(0.0f, false), {"--note", "1000:41", "--told"}, &told);
    EXPECT_NE(told.find("told PatternNumber=6"), std::string::npos) << told;
}

// The sidechain plug-in's audio mode hears the sidechain ports when they are connected,
// the main input otherwise; the plug-in (without them) always the main input. The main
// input is quiet (-40 dB): free-running, step 1 is silent from 18000 to 23999, until the
// sidechain's click at 20000 starts a pass.
TEST_F(Lv2Triggers, TheSidechainPluginListensToItsSidechainPorts)
{
    writeSignal("in.wav", 2, 24000, 0.01f);
    writeSignal("side.wav", 1, 24000, 0.0f, {20000});
    const auto heard = run(kSidechainUri, firstStepState(2.0f, true), {"--sidechain", path("side.wav")});
    ASSERT_EQ(heard.size(), 24000u);
    EXPECT_NEAR(heard[19999], 0.0f, 1.0e-8f);
    EXPECT_NEAR(heard[20500], 0.01f, 1.0e-6f) << "the click on the sidechain started a pass";

    for (const auto& uri : {kSidechainUri, kUri})
    {
        SCOPED_TRACE(uri);
        const auto main = run(uri, firstStepState(2.0f, true), {});
        ASSERT_EQ(main.size(), 24000u);
        EXPECT_NEAR(main[3000], 0.01f, 1.0e-6f);
        EXPECT_NEAR(main[20500], 0.0f, 1.0e-8f);
    }
    const auto result =
        runProcess({PULSANE_LV2_HOST, folder(), kUri, path("in.wav"), path("out.wav"), "--sidechain", path("side.wav")},
                   environment());
    EXPECT_NE(result.err.find("no sidechain ports"), std::string::npos) << result.err;
}

// In jalv on a JACK server: the plug-in in the MIDI mode with one shot, its audio input a
// constant 0.5 from the test's client, notes from the client's MIDI port. After a pass it
// stays silent (longer than a cycle of the pattern would last without one shot); a note
// starts the next.
TEST_F(Lv2Triggers, InJalvNotesFromAJackMidiPortStartThePattern)
{
    if (PULSANE_SANITIZED)
        GTEST_SKIP() << "Debian's jalv cannot load a module built with a sanitizer";
    if (!juce::File("/usr/bin/jalv").existsAsFile())
        GTEST_SKIP() << "jalv is not installed (scripts/setup.sh installs it)";
    testing_support::JackServer server;
    if (!server.isRunning())
        GTEST_SKIP() << server.whyNot();

    // A state jalv loads (-l): the plug-in's state string, as a host saves it.
    const auto state = firstStepState(1.0f, true, 8).toBase64Encoding().toStdString();
    ASSERT_TRUE(home.getChildFile("state").createDirectory());
    ASSERT_TRUE(home.getChildFile("state/manifest.ttl")
                    .replaceWithText("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                     "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                     "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                     "<state.ttl> a pset:Preset ; lv2:appliesTo <" +
                                     kUri + "> ; rdfs:seeAlso <state.ttl> .\n"));
    ASSERT_TRUE(home.getChildFile("state/state.ttl")
                    .replaceWithText("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                     "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                     "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                     "<> a pset:Preset ; lv2:appliesTo <" +
                                     kUri + "> ;\n\tstate:state [ <" + kUri + ":StateString> \"" + state + "\" ] .\n"));

    const std::string name = "pulsane-jalv-" + std::to_string(getpid());
    auto environment = this->environment();
    environment["JACK_DEFAULT_SERVER"] = server.name().toStdString();
    const auto log = home.getChildFile("jalv.log");
    formats::RunningProcess jalv({"/usr/bin/jalv", "-x", "-n", name, "-l", path("state"), kUri}, environment, log);
    // Asks once a poll (the conditions below take what they look at).
    const auto waitFor = [](const std::function<bool()>& condition, int milliseconds)
    {
        for (int waited = 0; waited < milliseconds; waited += 50)
        {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return !server.ports(("^" + name + ":audio_out_1$").c_str()).empty(); }, 10000))
        << log.loadFileAsString();
    ASSERT_TRUE(server.feed({name + ":audio_in_1", name + ":audio_in_2"}, 0.5f));
    ASSERT_TRUE(server.feedMidi(name + ":in")) << "the control port is a JACK MIDI input";
    ASSERT_TRUE(server.listenTo(name + ":audio_out_1"));

    // A quiet stretch of 800 ms: held after a pass (the pattern's cycle is 500 ms).
    const auto quietFor = [&](int milliseconds)
    {
        server.takeHeardPeak();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return server.takeHeardPeak() < 1.0e-3f;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_GT(server.takeHeardPeak(), 0.49f) << "free-running before the first note";
    server.sendNoteOn(60, 100);
    EXPECT_TRUE(waitFor([&] { return quietFor(800); }, 8000)) << "one pass, then silence";
    server.sendNoteOn(60, 100);
    EXPECT_TRUE(waitFor([&] { return server.takeHeardPeak() > 0.49f; }, 3000)) << "a note starts a pass";
    EXPECT_TRUE(waitFor([&] { return quietFor(800); }, 8000)) << "and it ends";
    EXPECT_TRUE(jalv.isRunning()) << log.loadFileAsString();
}
} // namespace
