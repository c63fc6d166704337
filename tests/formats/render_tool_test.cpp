// pulsane-render end to end: it is run as a user runs it, and its output is
// compared with the processor run in this process.

#include "audio_files.h"
#include "child_process.h"
#include "edited_state.h"
#include "in_process_host.h"

#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "plugin/processor.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
using formats::runProcess;

const std::string kTool = PULSANE_RENDER_TOOL;

// A scratch folder with a short stereo input and the damaged files of the table.
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(formats::writeAudio(input(), formats::makeSignal(2, 9600, 48000.0, 1), 48000.0, 24));
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::File input() const { return file("in.wav"); }

    std::string path(const juce::String& name) const { return file(name).getFullPathName().toStdString(); }

    formats::ProcessResult render(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), kTool);
        return runProcess(arguments);
    }

    // Every file in the folder with its size and bytes (encoded: they are not text).
    std::map<juce::String, juce::String> snapshot() const
    {
        std::map<juce::String, juce::String> result;
        for (const auto& entry : juce::RangedDirectoryIterator(
                 folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            const auto& f = entry.getFile();
            juce::MemoryBlock data;
            if (f.existsAsFile())
                f.loadFileAsData(data);
            result[f.getRelativePathFrom(folder)] = juce::String(data.getSize()) + ":" + data.toBase64Encoding();
        }
        // Hidden files count too: a temporary file left behind is a fault.
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, ".*", juce::File::findFiles))
            result[entry.getFile().getRelativePathFrom(folder)] = "hidden";
        return result;
    }

    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pulsane-render-test-" + juce::Uuid().toString());
};

TEST_F(RenderToolTest, RefusesBadInputWithOneMessageAndWritesNothing)
{
    // Fixtures: a six-channel file, a text file posing as audio, damaged and
    // foreign presets, a damaged state chunk, a folder, an existing output, a
    // link to the input.
    juce::AudioBuffer<float> six(6, 480);
    six.clear();
    ASSERT_TRUE(formats::writeAudio(file("six.wav"), six, 48000.0, 16));
    ASSERT_TRUE(file("text.wav").replaceWithText("not audio at all\n"));
    ASSERT_TRUE(file("damaged.ml").replaceWithText("<?xml version=\"1.0\"?>\n<Morlane product=\"Pulsane v3\"><Param"));
    ASSERT_TRUE(file("other.ml").replaceWithText("<?xml version=\"1.0\"?>\n<Morlane product=\"Other\"/>\n"));
    ASSERT_TRUE(file("damaged.state").replaceWithText("VC2?garbage"));
    ASSERT_TRUE(file("folder").createDirectory());
    ASSERT_TRUE(file("existing.wav").replaceWithText("an earlier render"));
    ASSERT_TRUE(input().createSymbolicLink(file("alias.wav"), true));

    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const std::string in = path("in.wav"), out = path("existing.wav");
    std::vector<Case> cases = {
        {"missing input", {path("nothing.wav"), "-o", out}, 1, "no such file"},
        {"input is a folder", {path("folder"), "-o", out}, 1, "is a folder"},
        {"not audio", {path("text.wav"), "-o", out}, 1, "not an audio file"},
        {"six channels", {path("six.wav"), "-o", out}, 1, "6 channels; only mono and stereo"},
        {"rate 1/0", {in, "-o", out, "--rate", "1/0"}, 2, "denominator must be 1 to 32"},
        {"rate 0/4", {in, "-o", out, "--rate", "0/4"}, 2, "numerator must be 1 to 16"},
        {"rate 17/16", {in, "-o", out, "--rate", "17/16"}, 2, "numerator must be 1 to 16"},
        {"rate abc", {in, "-o", out, "--rate", "abc"}, 2, "not a ratio"},
        {"rate 1/2/3", {in, "-o", out, "--rate", "1/2/3"}, 2, "not a ratio"},
        {"swing too high", {in, "-o", out, "--swing", "81"}, 2, "--swing 81 is out of range (20 to 80 %)"},
        {"pattern 9", {in, "-o", out, "--pattern", "9"}, 2, "out of range (1 to 8)"},
        {"pattern 1.5", {in, "-o", out, "--pattern", "1.5"}, 2, "not a whole number"},
        {"lag too short", {in, "-o", out, "--lag", "0.5"}, 2, "out of range (1 to 300 ms)"},
        {"depth negative", {in, "-o", out, "--depth", "-1"}, 2, "out of range (0 to 200 %)"},
        {"bpm zero", {in, "-o", out, "--bpm", "0"}, 2, "--bpm 0 is out of range"},
        {"shape not a number", {in, "-o", out, "--shape", "abc"}, 2, "'abc' is not a number"},
        {"start not a number", {in, "-o", out, "--start-ppq", "1e400"}, 2, "is not a number"},
        {"value missing", {in, "-o", out, "--depth"}, 2, "--depth needs a value"},
        {"unknown option", {in, "-o", out, "--colour", "red"}, 2, "unknown option '--colour'"},
        {"no output", {in}, 2, "no output file given"},
        {"preset and state",
         {in, "-o", out, "--preset", path("damaged.ml"), "--state", path("damaged.state")},
         2,
         "choose one"},
        {"damaged preset", {in, "-o", out, "--preset", path("damaged.ml")}, 1, "is damaged"},
        {"foreign preset", {in, "-o", out, "--preset", path("other.ml")}, 1, "is not a Pulsane v3 preset"},
        {"missing preset", {in, "-o", out, "--preset", path("none.ml")}, 1, "no such file"},
        {"damaged state", {in, "-o", out, "--state", path("damaged.state")}, 1, "is damaged"},
        {"output folder missing", {in, "-o", path("gone/out.wav")}, 1, "does not exist"},
        {"output is the input", {in, "-o", in}, 1, "names the input file"},
        {"output links to the input", {in, "-o", path("alias.wav")}, 1, "names the input file"},
        {"output not a WAV", {in, "-o", path("out.aiff")}, 1, "must end in .wav"},
        {"plot folder missing", {in, "-o", out, "--plot", path("gone/plot.png")}, 1, "does not exist"},
        {"plot is the input", {in, "-o", out, "--plot", in}, 1, "must end in .png"},
    };
    if (geteuid() != 0)
    {
        // Permissions mean nothing to root, so this case runs for users only.
        ASSERT_TRUE(formats::writeAudio(file("locked.wav"), formats::makeSignal(1, 100, 48000.0, 2), 48000.0));
        ASSERT_TRUE(file("locked.wav").setReadOnly(true));
        chmod(path("locked.wav").c_str(), 0);
        cases.push_back({"unreadable input", {path("locked.wav"), "-o", out}, 1, "cannot read input"});
    }

    const auto before = snapshot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = render(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("pulsane-render: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
        EXPECT_EQ(snapshot(), before) << "a refused render changed the folder";
    }
}

struct ParityCase
{
    const char* name;
    int channels;
    double sampleRate;
    const char* inputName; // its extension picks the format
    int inputBits;
    std::vector<std::string> arguments;
    formats::HostSettings host;
    enum class State
    {
        none,
        chunk,
        preset
    } state = State::none;
};

TEST_F(RenderToolTest, OutputEqualsTheProcessorRunInProcess)
{
    using morlane::kParameter_EnvelopeDepth, morlane::kParameter_EnvelopeLag, morlane::kParameter_EnvelopeShape,
        morlane::kParameter_PatternNumber, morlane::kParameter_SequencerRateD, morlane::kParameter_SequencerRateN,
        morlane::kParameter_SequencerSwing;

    const std::vector<ParityCase> cases = {
        {"stereo float WAV, every option",
         2,
         48000.0,
         "source.wav",
         32,
         {"--rate", "1/8", "--bpm", "133", "--swing", "62", "--shape", "-40", "--lag", "12", "--depth", "150",
          "--start-ppq", "1.5", "--pattern", "2"},
         {{{kParameter_SequencerRateN, 1.0f},
           {kParameter_SequencerRateD, 8.0f},
           {kParameter_SequencerSwing, 62.0f},
           {kParameter_EnvelopeShape, -40.0f},
           {kParameter_EnvelopeLag, 12.0f},
           {kParameter_EnvelopeDepth, 150.0f},
           {kParameter_PatternNumber, 2.0f}},
          133.0,
          1.5}},
        {"mono 44.1 kHz AIFF, state chunk, pre-roll",
         1,
         44100.0,
         "source.aiff",
         24,
         {"--pattern", "3", "--rate", "3/16", "--bpm", "97.5", "--start-ppq", "-2", "--shape", "80"},
         {{{kParameter_PatternNumber, 3.0f},
           {kParameter_SequencerRateN, 3.0f},
           {kParameter_SequencerRateD, 16.0f},
           {kParameter_EnvelopeShape, 80.0f}},
          97.5,
          -2.0},
         ParityCase::State::chunk},
        {"stereo FLAC, preset file, options over it",
         2,
         48000.0,
         "source.flac",
         16,
         {"--pattern", "2", "--lag", "1", "--depth", "200"},
         {{{kParameter_PatternNumber, 2.0f}, {kParameter_EnvelopeLag, 1.0f}, {kParameter_EnvelopeDepth, 200.0f}},
          120.0,
          0.0},
         ParityCase::State::preset},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File source = file(c.inputName), result = file("result.wav");
        ASSERT_TRUE(formats::writeAudio(source, formats::makeSignal(c.channels, 30000, c.sampleRate, 7), c.sampleRate,
                                        c.inputBits));
        const auto input = formats::readAudio(source);
        ASSERT_TRUE(input.has_value());

        std::vector<std::string> arguments = {source.getFullPathName().toStdString(), "-o",
                                              result.getFullPathName().toStdString()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        MorlaneTemplateAudioProcessor reference;
        if (c.state != ParityCase::State::none)
        {
            const auto chunk = formats::editedState();
            if (chunk.isEmpty())
                GTEST_SKIP() << "the processor writes no state yet";
            reference.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
            if (c.state == ParityCase::State::chunk)
            {
                ASSERT_TRUE(file("busy.state").replaceWithData(chunk.getData(), chunk.getSize()));
                arguments.insert(arguments.end(), {"--state", path("busy.state")});
            }
            else
            {
                // The same content as a preset file, as the plug-in saves one.
                const auto xml = juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(chunk.getData()) + 8,
                                                                       static_cast<int>(chunk.getSize()) - 9));
                ASSERT_NE(xml, nullptr);
                xml->removeAttribute("presetPath");
                xml->setAttribute("product", morlane::kProductName);
                xml->setAttribute("version", morlane::kProductVersion);
                ASSERT_TRUE(xml->writeTo(file("Busy.ml")));
                arguments.insert(arguments.end(), {"--preset", path("Busy.ml")});
            }
        }

        const auto run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto rendered = formats::readAudio(result);
        ASSERT_TRUE(rendered.has_value());
        EXPECT_EQ(rendered->sampleRate, c.sampleRate);
        EXPECT_EQ(rendered->buffer.getNumChannels(), c.channels);
        EXPECT_TRUE(rendered->usesFloatingPointData);

        const auto expected = formats::runInProcess(reference, input->buffer, c.sampleRate, c.host);
        EXPECT_EQ(formats::firstDifference(rendered->buffer, expected), -1);
        EXPECT_NE(formats::firstDifference(expected, input->buffer), -1) << "these settings must change the sound";
    }
}

TEST_F(RenderToolTest, ProgressBarOnlyOnATerminal)
{
    const std::vector<std::string> job = {path("in.wav"), "-o", path("out.wav"), "--plot", path("out.png")};

    // Standard error is a file here: no bar, nothing on it at all.
    const auto quietRun = render(job);
    ASSERT_EQ(quietRun.exitCode, 0) << quietRun.err;
    EXPECT_EQ(quietRun.err, "");
    EXPECT_NE(quietRun.out.find("Output level: peak"), std::string::npos) << quietRun.out;

    // A pseudo-terminal (through script(1)) gets the bar, unless --quiet.
    if (!juce::File("/usr/bin/script").existsAsFile())
        GTEST_SKIP() << "script(1) is not installed";
    const auto shellLine = [&](bool quiet)
    {
        juce::String line = juce::String(kTool).quoted('\'');
        for (const auto& argument : job)
            line << " " << juce::String(argument).quoted('\'');
        return (line + (quiet ? " --quiet" : "")).toStdString();
    };
    const auto terminal = runProcess({"/usr/bin/script", "-qec", shellLine(false), "/dev/null"}, {{"LANG", "C"}});
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("Rendering ["), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("100%  elapsed 0:0"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("remaining 0:00"), std::string::npos) << terminal.out;

    const auto silenced = runProcess({"/usr/bin/script", "-qec", shellLine(true), "/dev/null"});
    ASSERT_EQ(silenced.exitCode, 0) << silenced.out;
    EXPECT_EQ(silenced.out, "");

    const auto plot = juce::ImageFileFormat::loadFrom(file("out.png"));
    EXPECT_EQ(plot.getWidth(), 1600);
    EXPECT_GT(plot.getHeight(), 800);
}
} // namespace
