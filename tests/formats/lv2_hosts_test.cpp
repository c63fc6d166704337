// The LV2 plug-in in the hosts Linux users run it in: Debian's lilv tools (lv2ls,
// lv2info, lv2apply, port-only hosts) and a headless lilv host that speaks the LV2
// messages (time:Position, patch:Get and patch:Set, state).

#include "audio_files.h"
#include "child_process.h"
#include "in_process_host.h"
#include "lv2_test_home.h"
#include "private_display.h"

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "state/preset_manager.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace
{
using formats::runProcess;

const juce::File kLv2Bundle{PULSANE_BUILT_LV2_BUNDLE};
const juce::File kVst3Bundle{PULSANE_BUILT_VST3_BUNDLE};
const std::string kUri = PULSANE_LV2_URI;
constexpr double kRate = 48000.0;

class Lv2HostsTest : public formats::Lv2TestHome
{
protected:
    formats::ProcessResult host(std::vector<std::string> options, const char* input = "in.wav") const
    {
        std::vector<std::string> arguments = {PULSANE_LV2_HOST, folder(), kUri, path(input), path("out.wav")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProcess(arguments, environment());
    }

    void writeInput(int length, int channels = 2) const
    {
        ASSERT_TRUE(
            formats::writeAudio(home.getChildFile("in.wav"), formats::makeSignal(channels, length, kRate, 5), kRate));
    }

    std::map<std::string, float> valuesFrom(const std::string& out) const
    {
        std::map<std::string, float> values;
        for (const auto& line : juce::StringArray::fromLines(out))
            if (line.contains("="))
                values[line.upToFirstOccurrenceOf("=", false, false).toStdString()] =
                    line.fromFirstOccurrenceOf("=", false, false).getFloatValue();
        return values;
    }
};

// A state whose pattern 1 gates every other sixteenth, with sharp edges: a grid any
// tempo error moves audibly.
juce::MemoryBlock gateState(MorlaneTemplateAudioProcessor& processor)
{
    for (int step = 0; step < morlane::kMaxSteps; ++step)
        processor.sequencerData.stepValues[0][0][step] = step % 2 == 0 ? 1.0f : 0.0f;
    processor.parameters.getParameter(morlane::kParameter_EnvelopeLag)->setValueNotifyingHost(0.0f);
    processor.parameters.getParameter(morlane::kParameter_SequencerSwing)->setValueNotifyingHost(0.75f);
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    return chunk;
}

TEST_F(Lv2HostsTest, ToolsListThePluginItsClassSevenParameterPortsAndTheFactoryPresets)
{
    const auto list = runProcess({"/usr/bin/lv2ls", "-n"}, environment());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("Pulsane v3"), std::string::npos) << list.out;

    const auto info = runProcess({"/usr/bin/lv2info", kUri}, environment());
    ASSERT_EQ(info.exitCode, 0) << info.err;
    for (const char* expected : {"Name:              Pulsane v3", "Class:             Envelope Plugin",
                                 "Author:            Morlane", "Author Homepage:   https://morlane.example",
                                 "http://lv2plug.in/ns/ext/state#interface", "Has latency:       no"})
        EXPECT_NE(info.out.find(expected), std::string::npos) << expected << "\n" << info.out;
    EXPECT_EQ(info.out.find("Author Email"), std::string::npos) << "no empty or made-up address";
    EXPECT_EQ(info.out.find("Required Features"), std::string::npos) << "port-only hosts offer none";

    // Every parameter as a control port with its symbol, name, range and default.
    for (const auto& p : morlane::kParameterTable)
    {
        SCOPED_TRACE(p.id);
        const std::regex port(
            "Symbol: +" + std::string(p.id) + "\\s+Name: +" + p.name +
            "\\s+Designation: +\\S+\\s+Minimum: +([-0-9.]+)\\s+Maximum: +([-0-9.]+)\\s+Default: +([-0-9.]+)");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(info.out, match, port)) << info.out;
        EXPECT_EQ(std::stod(match[1]), p.minimum);
        EXPECT_EQ(std::stod(match[2]), p.maximum);
        EXPECT_EQ(std::stod(match[3]), p.defaultValue);
    }

    // The factory presets by name, and no unnamed one.
    const auto presets = juce::String(info.out)
                             .fromFirstOccurrenceOf("Presets:", false, false)
                             .upToFirstOccurrenceOf("Port 0:", false, false);
    juce::StringArray names = juce::StringArray::fromLines(presets);
    names.trim();
    names.removeEmptyStrings();
    EXPECT_EQ(names.size(), 15) << presets;
    for (const char* name : {"Default", "Trance Gate 16", "Glitch Cuts", "Polyrhythm Odd Lengths"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST_F(Lv2HostsTest, ControlPortsCarryTheirParametersUnits)
{
    // As hosts read them: the port's units:unit and that unit's symbol in the LV2 units
    // vocabulary. The whole numbers and the choices have none.
    writeInput(512);
    const auto run = host({"--units"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& p : morlane::kParameterTable)
    {
        SCOPED_TRACE(p.id);
        const std::string line = "unit " + std::string(p.id) + " ";
        const auto unit = p.unit == morlane::ParameterUnit::Millisecond ? "ms\n"
                          : p.unit == morlane::ParameterUnit::Decibel   ? "dB\n"
                                                                        : "%\n";
        if (p.kind != morlane::ParameterKind::continuous)
            EXPECT_EQ(run.out.find(line), std::string::npos) << run.out;
        else
            EXPECT_NE(run.out.find(line + unit), std::string::npos) << run.out;
    }
}

TEST_F(Lv2HostsTest, TheBundleListsTheFactoryPresetsInThePresetOrder)
{
    // Hosts that keep the description's order show the presets as the preset strip steps
    // through them.
    juce::StringArray expected, listed;
    for (const auto& file : morlane::PresetManager::presetsInFolder(juce::File(PULSANE_FACTORY_PRESET_DIR)))
        expected.add(file.getFileNameWithoutExtension());
    for (const auto* name : {"manifest.ttl", "presets.ttl"})
    {
        SCOPED_TRACE(name);
        const auto text = kLv2Bundle.getChildFile(name).loadFileAsString().toStdString();
        listed.clear();
        const std::regex label("rdfs:label \"([^\"]+)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
            listed.add((*it)[1].str());
        EXPECT_EQ(expected.size(), 15);
        EXPECT_EQ(listed.joinIntoString("|"), expected.joinIntoString("|"));
    }
}

TEST_F(Lv2HostsTest, Lv2applyWithControlValuesSoundsAsTheVst3WithTheSameSettings)
{
    if (PULSANE_SANITIZED)
        GTEST_SKIP() << "Debian's lv2apply cannot load a module built with a sanitizer";
    using namespace morlane;
    writeInput(30000);
    const std::map<juce::String, float> settings = {
        {kParameter_PatternNumber, 1.0f},  {kParameter_SequencerRateN, 3.0f}, {kParameter_SequencerSwing, 65.0f},
        {kParameter_EnvelopeShape, 50.0f}, {kParameter_EnvelopeLag, 12.0f},   {kParameter_EnvelopeDepth, 150.0f}};

    std::vector<std::string> lv2apply = {"/usr/bin/lv2apply", "-i", path("in.wav"), "-o", path("lv2.wav")};
    std::vector<std::string> vst3 = {PULSANE_PLUGIN_RUNNER, "vst3", kVst3Bundle.getFullPathName().toStdString(),
                                     path("in.wav"), path("vst3.wav")};
    MorlaneTemplateAudioProcessor names;
    for (const auto& [id, value] : settings)
    {
        lv2apply.insert(lv2apply.end(), {"-c", id.toStdString(), juce::String(value).toStdString()});
        auto* parameter = names.parameters.getParameter(id);
        vst3.insert(vst3.end(), {"--set", parameter->getName(100).toStdString() + "=" +
                                              juce::String(parameter->convertTo0to1(value), 9).toStdString()});
    }
    lv2apply.push_back(kUri);

    const auto applied = runProcess(lv2apply, environment());
    ASSERT_EQ(applied.exitCode, 0) << applied.out << applied.err;
    const auto hosted = runProcess(vst3, environment());
    ASSERT_EQ(hosted.exitCode, 0) << hosted.err;

    const auto input = formats::readAudio(home.getChildFile("in.wav"));
    const auto lv2 = formats::readAudio(home.getChildFile("lv2.wav"));
    const auto reference = formats::readAudio(home.getChildFile("vst3.wav"));
    ASSERT_TRUE(input && lv2 && reference);
    EXPECT_NE(formats::firstDifference(reference->buffer, input->buffer), -1) << "the settings change the sound";
    ASSERT_EQ(lv2->buffer.getNumSamples(), reference->buffer.getNumSamples());
    // lv2apply runs the plug-in one sample at a time, the VST3 host in blocks of 512.
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < reference->buffer.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(lv2->buffer.getSample(c, i) - reference->buffer.getSample(c, i)));
    EXPECT_LT(largest, 1e-6f);
}

TEST_F(Lv2HostsTest, AHostThatTellsThePositionOnceKeepsItsTempo)
{
    writeInput(static_cast<int>(2 * kRate));
    MorlaneTemplateAudioProcessor reference;
    const auto chunk = gateState(reference);
    ASSERT_TRUE(home.getChildFile("gate.state").replaceWithData(chunk.getData(), chunk.getSize()));

    const auto run = host({"--state", path("gate.state"), "--position", "90"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto out = formats::readAudio(home.getChildFile("out.wav"));
    const auto input = formats::readAudio(home.getChildFile("in.wav"));
    ASSERT_TRUE(out && input);

    // The same transport told with every block, in process.
    formats::HostSettings settings;
    settings.bpm = 90.0;
    settings.playing = true;
    const auto expected = formats::runInProcess(reference, input->buffer, kRate, settings);
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(out->buffer.getSample(c, i) - expected.getSample(c, i)));
    EXPECT_LT(largest, 1e-6f) << "one position at 90 bpm keeps the 90 bpm grid for the whole file";

    // At 90 bpm a sixteenth lasts 8000 samples and swing 65 % makes the silent second step of
    // each pair start at 10400; at 120 bpm it would start at 7800.
    EXPECT_EQ(out->buffer.getSample(0, 9000), input->buffer.getSample(0, 9000));
}

// Where a replayed host's transport re-aligns (it starts, jumps or loops): the sample of the
// replay and the host's own frame there, and where the stretch of playing from there ends.
struct Stretch
{
    int sample = 0;
    double frame = 0.0;
    int endSample = 0;
};

// The stretches of playing the host told, from the "replayed" lines of the headless host.
std::vector<Stretch> stretchesFrom(const std::string& out)
{
    const int length = juce::String(out).fromFirstOccurrenceOf("replay ended ", false, false).getIntValue();
    std::vector<Stretch> stretches;
    bool playing = false;
    double expected = 0.0;
    int last = 0;
    for (const auto& line : juce::StringArray::fromLines(out))
    {
        if (!line.startsWith("replayed "))
            continue;
        const int sample = line.fromFirstOccurrenceOf(" ", false, false).getIntValue();
        const double frame = line.fromFirstOccurrenceOf("frame=", false, false).getDoubleValue();
        const bool moving = line.fromFirstOccurrenceOf("speed=", false, false).getDoubleValue() != 0.0;
        expected += sample - last;
        last = sample;
        if ((!moving || !playing || std::abs(frame - expected) > 1.0) && !stretches.empty() &&
            stretches.back().endSample == length)
            stretches.back().endSample = sample;
        if (moving && (!playing || std::abs(frame - expected) > 1.0))
            stretches.push_back({sample, frame, length});
        playing = moving;
        expected = frame;
    }
    return stretches;
}

TEST_F(Lv2HostsTest, EveryRecordedHostIsHeardOnItsBeat)
{
    // Each of the 32 sixteenth steps of pattern 1 at its own level, flat, with the shortest
    // lag: the level heard in the middle of a step names it. The recordings are what each
    // host sent (tests/formats/positions); in every one the host's frame is its transport's
    // true position, at the take's one tempo in 4/4.
    MorlaneTemplateAudioProcessor reference;
    for (int step = 0; step < morlane::kMaxSteps; ++step)
        reference.sequencerData.stepValues[0][morlane::kLaneLevel][step] =
            static_cast<float>(step + 1) / morlane::kMaxSteps;
    reference.parameters.getParameter(morlane::kParameter_EnvelopeLag)->setValueNotifyingHost(0.0f);
    juce::MemoryBlock chunk;
    reference.getStateInformation(chunk);
    ASSERT_TRUE(home.getChildFile("steps.state").replaceWithData(chunk.getData(), chunk.getSize()));
    juce::AudioBuffer<float> steady(2, static_cast<int>(15 * kRate));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(steady.getWritePointer(c), 0.5f, steady.getNumSamples());
    ASSERT_TRUE(formats::writeAudio(home.getChildFile("steady.wav"), steady, kRate));

    const std::pair<const char*, double> takes[] = {{"qtractor-120.txt", 120.0},     {"qtractor-90-loop.txt", 90.0},
                                                    {"ardour-120.txt", 120.0},       {"ardour-90.txt", 90.0},
                                                    {"jalv-120.txt", 120.0},         {"jalv-90-loop.txt", 90.0},
                                                    {"jalv-no-timebase.txt", 120.0}, {"definitions-120.txt", 120.0}};
    for (const auto& [take, bpm] : takes)
    {
        SCOPED_TRACE(take);
        const auto recording = juce::File(PULSANE_POSITION_RECORDINGS).getChildFile(take).getFullPathName();
        const auto run = host({"--state", path("steps.state"), "--replay", recording.toStdString()}, "steady.wav");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto out = formats::readAudio(home.getChildFile("out.wav"));
        ASSERT_TRUE(out);
        const double stepLength = 60.0 * kRate / bpm / 4.0;
        const auto stretches = stretchesFrom(run.out);
        ASSERT_GE(stretches.size(), 3u) << "a start, a start mid-bar and a jump: " << run.out;
        for (const auto& stretch : stretches)
        {
            // The first eight whole steps after the host starts, jumps or loops.
            const double first = std::ceil(stretch.frame / stepLength - 1e-9);
            for (double step = first; step < first + 8; ++step)
            {
                const int at = stretch.sample + static_cast<int>((step + 0.5) * stepLength - stretch.frame);
                if (at >= stretch.endSample)
                    break;
                const int heard = static_cast<int>(std::lround(out->buffer.getSample(0, at) / 0.5f * 32.0f)) - 1;
                EXPECT_EQ(heard, static_cast<int>(step) % morlane::kMaxSteps)
                    << "host frame " << stretch.frame << ", step " << static_cast<int>(step) << " from the host's zero";
            }
        }
    }
}

// The plug-in's window in the headless host, on a private display: what it writes to the
// host's ports while the host moves them, with or without running the plug-in.
class Lv2WindowTest : public Lv2HostsTest
{
protected:
    void SetUp() override
    {
        Lv2HostsTest::SetUp();
        if (display.name.isEmpty())
            GTEST_SKIP() << "no X server could be started";
        writeInput(60 * 512); // 60 blocks
    }

    std::map<std::string, std::string> withDisplay() const
    {
        auto variables = environment();
        variables["DISPLAY"] = display.name.toStdString();
        return variables;
    }

    formats::ProcessResult hostWithWindow(std::vector<std::string> options) const
    {
        std::vector<std::string> arguments = {PULSANE_LV2_HOST, folder(),   kUri,      path("in.wav"),
                                              path("out.wav"),  "--window", "--values"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return runProcess(arguments, withDisplay());
    }

    formats::PrivateDisplay display;
};

TEST_F(Lv2WindowTest, TheWindowNeverWritesBackWhatTheHostSet)
{
    // Hosts move a port and tell the window (port_event). Some run no plug-in block while
    // their transport is stopped, so the plug-in's parameter lags the port for as long.
    struct Case
    {
        const char* what;
        std::vector<std::string> options;
        float swing; // where the host left Seq Swing
    };
    const Case cases[] = {
        {"a stopped host moves Seq Swing twice",
         {"--stopped", "40", "--host-set", "SequencerSwing=62@5", "--host-set", "SequencerSwing=63.5@10"},
         63.5f},
        {"a stopped host moves it while the window is closed, then opens the window again",
         {"--stopped", "40", "--close-window", "5", "--host-set", "SequencerSwing=64.334@8", "--open-window", "12"},
         64.334f},
        {"a playing host automates it in every block",
         {"--host-set", "SequencerSwing=55@3", "--host-set", "SequencerSwing=56.5@4", "--host-set",
          "SequencerSwing=58@5", "--host-set", "SequencerSwing=61@6"},
         61.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto run = hostWithWindow(c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("wrote "), std::string::npos) << run.out;
        EXPECT_FLOAT_EQ(valuesFrom(run.out)["SequencerSwing"], c.swing) << run.out;
    }
}

TEST_F(Lv2WindowTest, WhatChangesInsideThePluginReachesTheHostUntilTheHostMovesIt)
{
    // A click on the Swing slider (its place in the window at scale 1), with the host's
    // transport stopped: the value is written to the host's port. The host moves the port
    // afterwards and wins.
    const juce::File pause = home.getChildFile("pause");
    juce::StringArray command{"/usr/bin/env"};
    for (const auto& [name, value] : withDisplay())
        command.add(juce::String(name) + "=" + value);
    command.addArray({PULSANE_LV2_HOST, folder(), kUri, path("in.wav"), path("out.wav"), "--window", "--values",
                      "--stopped", "40", "--pause", pause.getFullPathName(), "--host-set", "EnvelopeDepth=50@35",
                      "--host-set", "SequencerSwing=33@45"});
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(command));
    for (int i = 0; i < 1500 && !pause.exists() && child.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(pause.exists()) << child.readAllProcessOutput();
    const auto click = runProcess({"/usr/bin/xdotool", "mousemove", "433", "351", "click", "1"},
                                  {{"DISPLAY", display.name.toStdString()}});
    EXPECT_EQ(click.exitCode, 0) << click.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pause.deleteFile();
    const auto out = child.readAllProcessOutput().toStdString();
    ASSERT_TRUE(child.waitForProcessToFinish(60000));
    ASSERT_EQ(child.getExitCode(), 0u) << out;

    std::smatch written;
    ASSERT_TRUE(std::regex_search(out, written, std::regex("wrote SequencerSwing=([0-9.]+)"))) << out;
    EXPECT_GT(std::stof(written[1]), 60.0f) << "the click's value, right of the middle";
    EXPECT_EQ(out.find("wrote EnvelopeDepth"), std::string::npos) << out;
    const auto values = valuesFrom(out);
    EXPECT_EQ(values.at("SequencerSwing"), 33.0f) << "the host's later value wins: " << out;
    EXPECT_EQ(values.at("EnvelopeDepth"), 50.0f) << out;

    // A restored state whose values the host's ports do not hold (sessions of the first
    // release stored none) is written to them when the window opens.
    MorlaneTemplateAudioProcessor edited;
    formats::applyParameters(edited, {{morlane::kParameter_EnvelopeDepth, 0.0f}});
    juce::MemoryBlock chunk;
    edited.getStateInformation(chunk);
    ASSERT_TRUE(home.getChildFile("edited.state").replaceWithData(chunk.getData(), chunk.getSize()));
    const auto restored = hostWithWindow({"--state", path("edited.state")});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_NE(restored.out.find("wrote EnvelopeDepth=0"), std::string::npos) << restored.out;
    EXPECT_EQ(restored.out.find("wrote SequencerSwing"), std::string::npos) << restored.out;
}

TEST_F(Lv2HostsTest, AStoredStateThatIsNotBase64TextIsRefused)
{
    // A session file can hold any bytes where the state string belongs; ours is
    // plain base64 text, so bytes beyond ASCII (a cut-off UTF-8 sequence at the
    // end among them) are refused before any text decoding sees them.
    writeInput(4096);
    MorlaneTemplateAudioProcessor reference;
    const auto text = gateState(reference).toBase64Encoding().toStdString();
    for (const auto& stored : {text.substr(0, 40) + "\xff" + text.substr(40), text + "\xf0"})
    {
        ASSERT_TRUE(home.getChildFile("stored.txt").replaceWithData(stored.data(), stored.size()));
        const auto run = host({"--state-text", path("stored.txt")});
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find("the state was refused"), std::string::npos) << run.err;
    }
    ASSERT_TRUE(home.getChildFile("stored.txt").replaceWithData(text.data(), text.size()));
    EXPECT_EQ(host({"--state-text", path("stored.txt")}).exitCode, 0) << "the same text as base64 is read";
}

TEST_F(Lv2HostsTest, WhatTheHostSetsIsNotToldBackButWhatItDidNotSetIs)
{
    // Hosts that look patch:Set up among the plug-in's properties log every one they
    // cannot place: values the host set through the ports are not echoed, values it
    // could not know are. Swing takes 65 as it is; the pattern number 2.6 becomes 3.
    writeInput(4096);
    const auto run = host({"--control", "SequencerSwing=65", "--control", "PatternNumber=2.6", "--told"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("told SequencerSwing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("told PatternNumber=3"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("told EnvelopeDepth"), std::string::npos) << "a default is not told: " << run.out;
}

TEST_F(Lv2HostsTest, HostsReadTheDefaultsAndARestoredStatesValues)
{
    writeInput(4096);
    const auto fresh = host({"--values"});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    auto values = valuesFrom(fresh.out);
    ASSERT_EQ(values.size(), morlane::kParameterTable.size()) << fresh.out;
    for (const auto& p : morlane::kParameterTable)
        EXPECT_EQ(values[p.id], p.defaultValue) << p.id;

    // A restored state's values, whatever the ports said before it (sessions of the first
    // release stored no port values at all).
    MorlaneTemplateAudioProcessor edited;
    const std::map<juce::String, float> stored = {
        {morlane::kParameter_PatternNumber, 4.0f},   {morlane::kParameter_SequencerRateD, 8.0f},
        {morlane::kParameter_SequencerSwing, 62.0f}, {morlane::kParameter_EnvelopeLag, 40.0f},
        {morlane::kParameter_EnvelopeDepth, 0.0f},   {morlane::kParameter_TriggerThreshold, -40.0f},
        {morlane::kParameter_OneShot, 1.0f}};
    formats::applyParameters(edited, stored);
    juce::MemoryBlock chunk;
    edited.getStateInformation(chunk);
    ASSERT_TRUE(home.getChildFile("edited.state").replaceWithData(chunk.getData(), chunk.getSize()));
    const auto restored = host({"--state", path("edited.state"), "--values"});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    values = valuesFrom(restored.out);
    for (const auto& p : morlane::kParameterTable)
    {
        const float expected = edited.parameters.getRawParameterValue(p.id)->load();
        EXPECT_NEAR(values[p.id], expected, 1e-4f) << p.id;
    }
    EXPECT_EQ(values["PatternNumber"], 4.0f);
    EXPECT_EQ(restored.out.find("StateChanged"), std::string::npos)
        << "the host restored the state itself: its session is not changed by that";
    // Depth 0 passes the input unchanged: the state, not the ports' defaults, plays.
    const auto input = formats::readAudio(home.getChildFile("in.wav"));
    const auto out = formats::readAudio(home.getChildFile("out.wav"));
    ASSERT_TRUE(input && out);
    EXPECT_EQ(formats::firstDifference(input->buffer, out->buffer), -1);
}

TEST_F(Lv2HostsTest, TheBlocksNeverAllocateLockOrWait)
{
    // Ten seconds of blocks with automation on every port, positions and questions.
    writeInput(static_cast<int>(10 * kRate));
    const auto run = host({"--realtime", "--position", "120"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
}
} // namespace
