// pulsane-render end to end: it is run as a user runs it, and its output is
// compared with the processor run in this process.

#include "audio_files.h"
#include "child_process.h"
#include "edited_state.h"
#include "in_process_host.h"

#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using formats::runProcess;

// Runs the command-line renderer as a child process in a scratch folder made for each test, and
// judges it by its exit code, its two output streams and the files it leaves. The sound tests
// write an input, render it, read the result back and compare it sample by sample with
// MorlaneTemplateAudioProcessor given the same settings here. For triggers, writeTriggerFixtures
// writes the MIDI and sidechain files and returns the cases, and renderWithNotes plays the host
// with PlayingFromZero as its transport. Sample positions in those cases are derived from the
// ticks and tempos of the fixtures, so both must change together.
const std::string kTool = PULSANE_RENDER_TOOL;

// A note of a MIDI file: its track, channel (1 to 16), time in ticks, note and
// velocity (0: a note-off).
struct MidiNote
{
    // Tracks count from 0, and track 0 also carries the tempo changes. Ticks are absolute from the
    // start of the file, not distances between events. The fixtures fill this by position, so the
    // order of the fields matters: {1, 10, 1920, 64, 90} is track 1, channel 10, tick 1920, note
    // 64, velocity 90.
    int track, channel, tick, note, velocity;
};

// A standard MIDI file with `ticksPerQuarter` ticks a quarter note (a negative
// number: timed in SMPTE time, 25 frames a second of that many ticks), the tempo
// changes (tick, BPM) in its first track, and the notes in their tracks.
bool writeMidi(const juce::File& file, int ticksPerQuarter, const std::vector<std::pair<int, double>>& tempos,
               const std::vector<MidiNote>& notes)
{
    juce::MidiFile midi;
    // The sign picks the time format. With 96, a tick is a part of a quarter note and its length
    // depends on the tempo; with -40, it is 1/40 of a frame at 25 frames a second, so 1000 ticks
    // last one second whatever the tempo. Zero falls into the second branch as well, so callers
    // pass another number.
    if (ticksPerQuarter > 0)
        midi.setTicksPerQuarterNote(ticksPerQuarter);
    else
        midi.setSmpteTimeFormat(25, -ticksPerQuarter);
    // At least one track exists even without notes, because the tempo changes below go into
    // sequences[0]. Notes whose highest track is 2 give three sequences.
    int tracks = 1;
    for (const auto& n : notes)
        tracks = std::max(tracks, n.track + 1);
    std::vector<juce::MidiMessageSequence> sequences(static_cast<size_t>(tracks));
    // A tempo event stores microseconds for a quarter note, not BPM: 120 BPM becomes 500000 and 60
    // BPM becomes 1000000.
    for (const auto& [tick, bpm] : tempos)
        sequences[0].addEvent(juce::MidiMessage::tempoMetaEvent(static_cast<int>(std::lround(60.0e6 / bpm))), tick);
    for (const auto& n : notes)
        sequences[static_cast<size_t>(n.track)].addEvent(
            n.velocity > 0 ? juce::MidiMessage::noteOn(n.channel, n.note, static_cast<juce::uint8>(n.velocity))
                           : juce::MidiMessage::noteOff(n.channel, n.note),
            n.tick);
    for (auto& sequence : sequences)
    {
        // A MIDI file stores each event as a distance from the one before it, so a track must be
        // in time order when it is written.
        sequence.sort();
        midi.addTrack(sequence);
    }
    // A FileOutputStream on an existing file starts at its end, so without this the new MIDI data
    // would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && midi.writeTo(stream);
}

// A render with notes or a sidechain, beside the same render without them.
struct TriggerCase
{
    const char* name;
    int channels;
    // The second list repeats the first one's options minus the MIDI or sidechain file, so a
    // difference between the two renders can only come from that file.
    std::vector<std::string> arguments, without; // with the notes or sidechain, and without
    // Tempo of the reference transport. It must equal the --bpm in the arguments, or 120 where a
    // case gives none.
    double bpm;
    // Value for kParameter_TriggerMode in the reference processor. The cases pair 0 with no
    // --trigger option, 1 with "midi" and 2 with "audio".
    float triggerMode;
    // The sample, counted from the start of the render at 48 kHz, and the note number of each
    // note-on that the reference host sends.
    std::vector<std::pair<juce::int64, int>> noteOns;
    // Name of a file in the scratch folder, or null when the case has no sidechain.
    const char* sidechain;
    juce::int64 firstChange; // where it first differs from the render without (-1: not checked)
    // Text that must stand somewhere in the tool's standard output. It may span a line break,
    // which ties the note count to the trigger count on the next line.
    std::string summary;
};

// A scratch folder with a short stereo input and the damaged files of the table.
class RenderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder or input. The input is 9600 frames at 48 kHz, 0.2 s.
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(formats::writeAudio(input(), formats::makeSignal(2, 9600, 48000.0, 1), 48000.0, 24));
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file(const juce::String& name) const { return folder.getChildFile(name); }
    juce::File input() const { return file("in.wav"); }

    std::string path(const juce::String& name) const { return file(name).getFullPathName().toStdString(); }

    // Defined outside the class further down, after bursts(), which it needs for the sidechain
    // files.
    std::vector<TriggerCase> writeTriggerFixtures() const;

    // Takes the arguments by value, so the tool's path can be put in front without touching the
    // caller's list. The case tables rely on that, since their lists are const.
    formats::ProcessResult render(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), kTool);
        return runProcess(arguments);
    }

    // Every file in the folder with its size and bytes (encoded: they are not text).
    std::map<juce::String, juce::String> snapshot() const
    {
        // Visible entries are compared by content and hidden ones by their presence alone. The
        // keys are paths relative to the folder, and the map keeps them sorted, so two snapshots
        // compare equal whatever order the folder was read in.
        std::map<juce::String, juce::String> result;
        for (const auto& entry : juce::RangedDirectoryIterator(
                 folder, true, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            const auto& f = entry.getFile();
            // Stays empty for a folder and for a file that cannot be opened, such as one with all
            // its permissions removed. Those entries still count by name.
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

    // The random part of the name keeps tests that run at the same time out of each other's
    // folders. Google Test builds a new fixture object for each test, so each one gets its own.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pulsane-render-test-" + juce::Uuid().toString());
};

TEST_F(RenderToolTest, RefusesBadInputWithOneMessageAndWritesNothing)
{
    // Fixtures: a six-channel file, a text file posing as audio, WAV files in
    // encodings the tool cannot read, damaged and foreign presets, a damaged
    // state chunk, a folder, an existing output and plot, a link to the input.
    juce::AudioBuffer<float> six(6, 480);
    // A new AudioBuffer holds whatever was in memory, so silence has to be written explicitly.
    six.clear();
    ASSERT_TRUE(formats::writeAudio(file("six.wav"), six, 48000.0, 16));
    ASSERT_TRUE(file("text.wav").replaceWithText("not audio at all\n"));
    // The second argument is the format tag of the WAV header and the third the bits of a sample:
    // tag 3 with 64 bits is double-precision float, 7 is mu-law and 6 is A-law. The expected
    // messages below name these encodings.
    ASSERT_TRUE(formats::writeWavWithEncoding(file("double.wav"), 3, 64, 2, 480));
    ASSERT_TRUE(formats::writeWavWithEncoding(file("mulaw.wav"), 7, 8, 1, 480));
    ASSERT_TRUE(formats::writeWavWithEncoding(file("alaw.wav"), 6, 8, 2, 480));
    ASSERT_TRUE(file("existing.png").replaceWithText("an earlier plot"));
    // This preset names the right product but breaks off inside an element, so it must be reported
    // as damaged. The next one is well-formed XML for another product, which has to give the
    // different message for a foreign preset.
    ASSERT_TRUE(file("damaged.ml").replaceWithText("<?xml version=\"1.0\"?>\n<Morlane product=\"Pulsane v3\"><Param"));
    ASSERT_TRUE(file("other.ml").replaceWithText("<?xml version=\"1.0\"?>\n<Morlane product=\"Other\"/>\n"));
    // A state chunk starts with "VC2!", as the crafted one further down does. Here the fourth byte
    // is wrong.
    ASSERT_TRUE(file("damaged.state").replaceWithText("VC2?garbage"));
    ASSERT_TRUE(file("folder").createDirectory());
    ASSERT_TRUE(file("existing.wav").replaceWithText("an earlier render"));
    // The link has another path than the input but leads to the same file, so comparing path texts
    // would not be enough to protect the input from being overwritten.
    ASSERT_TRUE(input().createSymbolicLink(file("alias.wav"), true));
    // The first four bytes are those of a real MIDI header, so the refusal has to come from what
    // follows them.
    ASSERT_TRUE(file("text.mid").replaceWithText("MThd but not really"));
    ASSERT_TRUE(writeMidi(file("notes.mid"), 96, {}, {{0, 1, 0, 60, 100}}));
    // The input is at 48 kHz, so this file serves the case of a sidechain at another sample rate.
    // Its 441 frames last 10 ms, as do the 480 frames of side.wav.
    ASSERT_TRUE(formats::writeAudio(file("44k.wav"), formats::makeSignal(1, 441, 44100.0, 4), 44100.0, 16));
    ASSERT_TRUE(formats::writeAudio(file("side.wav"), formats::makeSignal(1, 480, 48000.0, 5), 48000.0, 16));

    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        // Mistakes on the command line, such as a value out of range or two options that exclude
        // each other, expect 2. Files that are missing, damaged or already there expect 1.
        int exitCode;
        // Only a part of the message, looked for anywhere in standard error; the program name in
        // front is checked separately.
        const char* message;
    };
    const std::string in = path("in.wav"), out = path("out.wav"), existing = path("existing.wav");
    // Some cases also fix which of two possible complaints wins. A test signal with damaged.ml
    // expects the usage error, not the damage. An output that is the input expects that message
    // although the file exists and --force is missing. The sidechain case passes -f so that the
    // refusal to replace a file cannot answer first. The start 1e400 is beyond the range of a
    // double and has to be refused like any text that is no number.
    std::vector<Case> cases = {
        {"missing input", {path("nothing.wav"), "-o", out}, 1, "no such file"},
        {"input is a folder", {path("folder"), "-o", out}, 1, "is a folder"},
        {"not audio", {path("text.wav"), "-o", out}, 1, "not an audio file"},
        {"64-bit float WAV", {path("double.wav"), "-o", out}, 1, "unsupported WAV encoding: 64-bit float"},
        {"mu-law WAV", {path("mulaw.wav"), "-o", out}, 1, "unsupported WAV encoding: \xc2\xb5-law"},
        {"A-law WAV", {path("alaw.wav"), "-o", out}, 1, "unsupported WAV encoding: A-law"},
        {"six channels", {path("six.wav"), "-o", out}, 1, "6 channels; only mono and stereo"},
        {"existing output", {in, "-o", existing}, 1, "existing.wav' exists; add --force to replace it"},
        {"existing plot", {in, "-o", out, "--plot", path("existing.png")}, 1, "exists; add --force"},
        {"test signal onto an existing file", {"--make-test-signal", "-o", existing}, 1, "exists; add --force"},
        {"output names a folder", {in, "-o", path("folder") + "/"}, 2, "names a folder, not a file"},
        {"output is a folder", {in, "-o", path("folder")}, 1, "is a folder, not a file"},
        {"preset is a folder", {in, "-o", out, "--preset", path("folder")}, 1, "is a folder, not a preset file"},
        {"state is a folder", {in, "-o", out, "--state", path("folder")}, 1, "is a folder, not a state file"},
        {"test signal with a preset",
         {"--make-test-signal", "-o", out, "--preset", path("damaged.ml")},
         2,
         "--make-test-signal does not use --preset"},
        {"test signal with a plot",
         {"--make-test-signal", "-o", out, "--plot", path("p.png")},
         2,
         "does not use --plot"},
        {"bits 20", {in, "-o", out, "--bits", "20"}, 2, "--bits '20' must be 16, 24 or 32"},
        {"force with a value", {in, "-o", out, "--force=yes"}, 2, "--force takes no value"},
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
        {"missing MIDI file", {in, "-o", out, "--midi", path("none.mid")}, 1, "cannot read MIDI file"},
        {"MIDI file is a folder", {in, "-o", out, "--midi", path("folder")}, 1, "is a folder, not a MIDI file"},
        {"not a MIDI file", {in, "-o", out, "--midi", path("text.mid")}, 1, "is damaged: not a standard MIDI file"},
        {"MIDI file without a name", {in, "-o", out, "--midi="}, 2, "--midi needs a file name"},
        {"missing sidechain", {in, "-o", out, "--sidechain", path("none.wav")}, 1, "cannot read sidechain"},
        {"sidechain is a folder", {in, "-o", out, "--sidechain", path("folder")}, 1, "is a folder, not an audio file"},
        {"sidechain not audio", {in, "-o", out, "--sidechain", path("text.wav")}, 1, "not an audio file"},
        {"sidechain of six channels", {in, "-o", out, "--sidechain", path("six.wav")}, 1, "6 channels"},
        {"sidechain at another rate",
         {in, "-o", out, "--sidechain", path("44k.wav")},
         1,
         "is at 44100 Hz, the input at 48000 Hz"},
        {"output is the sidechain",
         {in, "-o", path("side.wav"), "--sidechain", path("side.wav"), "-f"},
         1,
         "names the sidechain file"},
        {"test signal with notes",
         {"--make-test-signal", "-o", out, "--midi", path("notes.mid")},
         2,
         "does not use --midi"},
        {"drum loop with a sidechain",
         {"--make-drum-loop", "-o", out, "--sidechain", in},
         2,
         "--make-drum-loop does not use --sidechain"},
        {"both generators", {"--make-drum-loop", "--make-test-signal", "-o", out}, 2, "choose one"},
        {"trigger unknown", {in, "-o", out, "--trigger", "loud"}, 2, "--trigger 'loud' must be sync, midi or audio"},
        {"one shot unknown", {in, "-o", out, "--one-shot", "1"}, 2, "must be off or on"},
        {"threshold too high", {in, "-o", out, "--threshold", "3"}, 2, "out of range (-60 to 0 dB)"},
        {"hold-off too short", {in, "-o", out, "--holdoff", "5"}, 2, "out of range (10 to 1000 ms)"},
    };
    if (geteuid() != 0)
    {
        // Permissions mean nothing to root, so this case runs for users only.
        ASSERT_TRUE(formats::writeAudio(file("locked.wav"), formats::makeSignal(1, 100, 48000.0, 2), 48000.0));
        ASSERT_TRUE(file("locked.wav").setReadOnly(true));
        // Mode 0 takes away the owner's right to read too, which setReadOnly leaves in place. The
        // file can still be deleted with the folder, as that depends on the folder's permissions.
        chmod(path("locked.wav").c_str(), 0);
        cases.push_back({"unreadable input", {path("locked.wav"), "-o", out}, 1, "cannot read input"});
        // The content does not matter, because the file cannot be opened.
        ASSERT_TRUE(file("locked.mid").replaceWithText("MThd"));
        chmod(path("locked.mid").c_str(), 0);
        cases.push_back({"unreadable MIDI file", {in, "-o", out, "--midi", path("locked.mid")}, 1, "cannot read MIDI"});
    }

    // Taken after the last fixture is written, the locked files included, and before the first
    // run. Each case is compared with this same state, so a file left by one case would make the
    // later ones fail as well.
    const auto before = snapshot();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto result = render(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, "");
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // the prefix.
        EXPECT_EQ(result.err.rfind("pulsane-render: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Exactly one newline means a single message, ended properly; a second complaint or a
        // usage text after it would raise the count.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
        EXPECT_EQ(snapshot(), before) << "a refused render changed the folder";
    }
}

// --help and --version answer on standard output with status 0 wherever they
// stand, even beside a mistake, and write nothing.
TEST_F(RenderToolTest, AnswersHelpAndVersion)
{
    const auto before = snapshot();
    // Both --bits 20 and --depth -1 are refused with exit code 2 when they stand in an ordinary
    // render, yet here they must not matter. In the last case, where --help stands before
    // --version, the help is expected.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--version"}, "pulsane-render (Pulsane v3) 3.0.1\n"},
        {{path("in.wav"), "--bits", "20", "--version"}, "pulsane-render (Pulsane v3) 3.0.1\n"},
        {{"-h"}, "pulsane-render: runs Pulsane v3"},
        {{"--depth", "-1", "--help", "--version"}, "pulsane-render: runs Pulsane v3"},
    };
    for (const auto& [arguments, start] : cases)
    {
        const auto result = render(arguments);
        EXPECT_EQ(result.exitCode, 0) << start;
        // Compares only the start of the output. For the version that is the whole line with its
        // newline, for the help just its opening words.
        EXPECT_EQ(result.out.rfind(start, 0), 0u) << result.out;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(snapshot(), before);
}

// The header of a float WAV as readers of non-PCM WAV files expect it: a
// format chunk of 18 bytes (IEEE float, an extension of size 0) and a "fact"
// chunk with the number of frames, before the data.
void expectFloatWavHeader(const juce::File& wav, int frames)
{
    juce::MemoryBlock bytes;
    // A failed ASSERT leaves only this helper, not the test that called it, and is allowed here
    // because the function returns void.
    ASSERT_TRUE(wav.loadFileAsData(bytes));
    const std::string data(static_cast<const char*>(bytes.getData()), bytes.getSize());
    const auto word = [&data](size_t at) { return juce::ByteOrder::littleEndianInt(data.data() + at); };
    // A chunk is a 4-byte name, a 4-byte size and then its body. The offsets below follow from
    // that: the size is at fmt + 4, the format tag at fmt + 8, and the extension size after the 16
    // basic bytes, at fmt + 24.
    const auto fmt = data.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    EXPECT_EQ(word(fmt + 4), 18u);
    EXPECT_EQ(juce::ByteOrder::littleEndianShort(data.data() + fmt + 8), 3); // IEEE float
    EXPECT_EQ(juce::ByteOrder::littleEndianShort(data.data() + fmt + 8 + 16), 0);
    const auto fact = data.find("fact");
    // The "fact" chunk must follow without a gap: 8 bytes of name and size plus an 18-byte body
    // put it at fmt + 26. Its own 8 bytes and 4-byte body put "data" at fact + 12.
    ASSERT_EQ(fact, fmt + 8 + 18);
    EXPECT_EQ(word(fact + 4), 4u);
    // Counts frames, not samples, so a stereo file does not double it.
    EXPECT_EQ(word(fact + 8), static_cast<juce::uint32>(frames));
    EXPECT_EQ(data.substr(fact + 12, 4), "data");
}

// One render described twice: as arguments for the tool and as host settings for the processor in
// this process. The two must agree entry by entry. An option left out needs its default in the
// settings, which is why cases without --bpm and --start-ppq carry 120.0 and 0.0.
struct ParityCase
{
    const char* name;
    int channels;
    double sampleRate;
    const char* inputName; // its extension picks the format
    int inputBits;
    std::vector<std::string> arguments;
    formats::HostSettings host;
    // How the edited state reaches the tool: not at all, as a raw chunk through --state, or
    // rewritten as a preset file through --preset. A case that leaves this field out gets none.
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
        {"mono Ogg Vorbis",
         1,
         44100.0,
         "source.ogg",
         32,
         {"--depth", "180"},
         {{{kParameter_EnvelopeDepth, 180.0f}}, 120.0, 0.0}},
        {"stereo MP3, state chunk",
         2,
         48000.0,
         "source.mp3",
         16,
         {"--pattern", "3"},
         {{{kParameter_PatternNumber, 3.0f}}, 120.0, 0.0},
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
        // The reference works on the file as read back, not on the generated signal. Storing it as
        // 16 or 24 bits, MP3 or Ogg Vorbis changes the samples, and the tool sees only the changed
        // ones.
        const auto input = formats::readAudio(source);
        ASSERT_TRUE(input.has_value());

        std::vector<std::string> arguments = {source.getFullPathName().toStdString(), "-o",
                                              result.getFullPathName().toStdString()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

        MorlaneTemplateAudioProcessor reference;
        if (c.state != ParityCase::State::none)
        {
            const auto chunk = formats::editedState();
            ASSERT_FALSE(chunk.isEmpty()) << "the processor wrote no state";
            // The state goes in before runInProcess receives the case's settings, so the settings
            // win over it. The tool is held to the same order: its options override the preset or
            // state file.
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
                // The chunk is an 8-byte head (a 4-byte mark and a 4-byte length), the XML text
                // and one closing zero byte, hence the + 8 and - 9 above. A chunk of 1009 bytes
                // holds 1000 bytes of XML.
                ASSERT_NE(xml, nullptr);
                xml->removeAttribute("presetPath");
                // Without the right product the tool would refuse the file as foreign, as it does
                // with other.ml in the test of bad input.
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
        // No --bits is given, so the output has to be 32-bit float. Exact equality below depends
        // on it, since an integer file would be rounded.
        EXPECT_TRUE(rendered->usesFloatingPointData);

        const auto expected = formats::runInProcess(reference, input->buffer, c.sampleRate, c.host);
        // A result of -1 means that no sample differs.
        EXPECT_EQ(formats::firstDifference(rendered->buffer, expected), -1);
        // Guards the comparison above, which would also pass if both sides handed the input
        // through unchanged.
        EXPECT_NE(formats::firstDifference(expected, input->buffer), -1) << "these settings must change the sound";
        expectFloatWavHeader(result, input->buffer.getNumSamples());
        // The next case writes to the same name without --force and would be refused if the file
        // were still there.
        result.deleteFile();
    }
}

TEST_F(RenderToolTest, ProgressBarOnlyOnATerminal)
{
    // The same two outputs are written three times in this test, so --force is needed from the
    // second run on.
    const std::vector<std::string> job = {path("in.wav"), "-o", path("out.wav"), "--plot", path("out.png"), "--force"};

    // Standard error is a file here: no bar, nothing on it at all.
    const auto quietRun = render(job);
    ASSERT_EQ(quietRun.exitCode, 0) << quietRun.err;
    EXPECT_EQ(quietRun.err, "");
    EXPECT_NE(quietRun.out.find("Output level: peak"), std::string::npos) << quietRun.out;

    // A pseudo-terminal (through script(1)) gets the bar, unless --quiet.
    if (!juce::File("/usr/bin/script").existsAsFile())
        GTEST_SKIP() << "script(1) is not installed";
    // script takes the whole command as one string for a shell, so each part is put in single
    // quotes to keep paths with spaces in one piece.
    const auto shellLine = [&](bool quiet)
    {
        juce::String line = juce::String(kTool).quoted('\'');
        for (const auto& argument : job)
            line << " " << juce::String(argument).quoted('\'');
        return (line + (quiet ? " --quiet" : "")).toStdString();
    };
    // With -e, script returns the exit status of the command instead of its own, which the next
    // check needs. The terminal joins standard output and standard error, so the bar is looked for
    // in the output here. The typescript goes to /dev/null.
    const auto terminal = runProcess({"/usr/bin/script", "-qec", shellLine(false), "/dev/null"}, {{"LANG", "C"}});
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("Rendering ["), std::string::npos) << terminal.out;
    // The last digit of the time is left open, so a run of up to 9 seconds matches.
    EXPECT_NE(terminal.out.find("100%  elapsed 0:0"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("remaining 0:00"), std::string::npos) << terminal.out;

    const auto silenced = runProcess({"/usr/bin/script", "-qec", shellLine(true), "/dev/null"});
    ASSERT_EQ(silenced.exitCode, 0) << silenced.out;
    // With --quiet the summary disappears too, not just the bar.
    EXPECT_EQ(silenced.out, "");

    // This is the plot of the last run, so it also shows that --quiet still writes the file.
    const auto plot = juce::ImageFileFormat::loadFrom(file("out.png"));
    EXPECT_EQ(plot.getWidth(), 1600);
    EXPECT_GT(plot.getHeight(), 800);
}

// The plot of a pattern whose gain starts at 0 in every step ("Sidechain Pump"):
// the bar numbers have a row of their own under the gain's panel area, which
// neither the gain curve nor its fill reaches.
TEST_F(RenderToolTest, TheGainNeverRunsThroughThePlotsBarNumbers)
{
    const auto preset = juce::File(PULSANE_FACTORY_PRESET_DIR).getChildFile("Sidechain Pump.ml");
    const auto run = render({"--make-test-signal", "-o", path("signal.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto plotRun = render({path("signal.wav"), "-o", path("out.wav"), "--preset",
                                 preset.getFullPathName().toStdString(), "--plot", path("out.png"), "-q"});
    ASSERT_EQ(plotRun.exitCode, 0) << plotRun.err;
    const auto plot = juce::ImageFileFormat::loadFrom(file("out.png"));
    ASSERT_TRUE(plot.isValid());

    // The gain panel lies from y 364 to 614 and x 170 to 1550; its last 22 rows hold the bar numbers.
    const juce::Colour orange{0xFFF4824B}, label{0xFFA4A4A4};
    // Counts pixels close to a colour in the rows from top up to, but not including, bottom. Each
    // of red, green and blue may differ by the tolerance. The columns 172 to 1547 stay just inside
    // the panel's left and right edges.
    const auto count = [&](int top, int bottom, juce::Colour colour, int tolerance)
    {
        int found = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 172; x < 1548; ++x)
            {
                const auto c = plot.getPixelAt(x, y);
                found += std::abs(c.getRed() - colour.getRed()) <= tolerance &&
                         std::abs(c.getGreen() - colour.getGreen()) <= tolerance &&
                         std::abs(c.getBlue() - colour.getBlue()) <= tolerance;
            }
        return found;
    };
    // The row of bar numbers starts at 614 - 22 = 592. A curve that comes down to just above it
    // proves that the gain does reach 0 in this plot; otherwise the check for an empty row would
    // say nothing.
    EXPECT_GT(count(560, 592, orange, 30), 100) << "the curve near 0, just above the row";
    // The wider tolerance also catches faint, blended shades of the curve. It still leaves out the
    // grey labels: their red is 164 against 244 for the orange, 80 apart and so more than 60.
    EXPECT_EQ(count(593, 614, orange, 60), 0) << "no gain in the bar numbers' row";
    EXPECT_GT(count(593, 614, label, 40), 10) << "\"bar 1\" to \"bar 4\"";
}

// The temporary files of the tool in a folder: hidden, named for the file they become.
juce::StringArray leftoversIn(const juce::File& folder)
{
    // Looks only in the folder itself, not below it. The order of the names is not fixed, so the
    // callers compare lists of a single name.
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, ".*.pulsane-render-*.part", juce::File::findFiles))
        names.add(entry.getFile().getFileName());
    return names;
}

TEST_F(RenderToolTest, ReplacesAFileOnlyWhenForcedAndCleansUpAfterAKilledRun)
{
    ASSERT_TRUE(file("out.wav").replaceWithText("an earlier render"));
    ASSERT_TRUE(file("out.png").replaceWithText("an earlier plot"));
    // Both spellings run over the same outputs: the first replaces the text placeholders, the
    // second the files of the first.
    for (const char* force : {"--force", "-f"})
    {
        const auto run = render({path("in.wav"), "-o", path("out.wav"), "--plot", path("out.png"), force, "-q"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The placeholder was plain text, so being able to read it as audio proves that it was
        // replaced.
        EXPECT_TRUE(formats::readAudio(file("out.wav")).has_value());
        EXPECT_TRUE(juce::ImageFileFormat::loadFrom(file("out.png")).isValid());
    }

    // A render killed while it writes leaves its temporary file, named for
    // the output; the next run into the folder removes it, but not the
    // temporary file of a run still going (this process stands in for one)
    // nor anything else hidden there.
    juce::AudioBuffer<float> longInput(1, 48000 * 240);
    // Four minutes of silence, 11,520,000 samples, keep the render busy long enough to be caught
    // while it writes.
    longInput.clear();
    ASSERT_TRUE(formats::writeAudio(file("long.wav"), longInput, 48000.0, 16));
    const int pid = formats::startProcess({kTool, path("long.wav"), "-o", path("long-out.wav")});
    ASSERT_GT(pid, 0);
    const auto started = juce::Time::getMillisecondCounter();
    // Polls each millisecond for the temporary file and gives up after 20 seconds. In that case
    // the list checked below is empty and the test fails instead of hanging.
    while (leftoversIn(folder).isEmpty() && juce::Time::getMillisecondCounter() - started < 20000)
        juce::Thread::sleep(1);
    // SIGKILL cannot be caught, so the tool gets no chance to tidy up after itself.
    kill(pid, SIGKILL);
    int status = 0;
    // A killed child keeps its process id until its parent collects it. The temporary file carries
    // that id, so the process has to be gone completely before the next run decides what is left
    // over.
    waitpid(pid, &status, 0);
    const auto left = leftoversIn(folder);
    ASSERT_EQ(left, juce::StringArray(".long-out.wav.pulsane-render-" + juce::String(pid) + ".part"));
    EXPECT_FALSE(file("long-out.wav").exists());

    // Uses the id of this test process, which is certain to be alive during the next run.
    const auto running = ".other.wav.pulsane-render-" + juce::String(getpid()) + ".part";
    ASSERT_TRUE(file(running).replaceWithText("still being written"));
    ASSERT_TRUE(file(".notes.part").replaceWithText("not the tool's"));
    const auto next = render({path("in.wav"), "-o", path("next.wav"), "-q"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    // One name left proves three things: the killed run's file is gone, the next run's own
    // temporary file is gone, and that of a living process was kept.
    EXPECT_EQ(leftoversIn(folder), juce::StringArray(running));
    // Checked on its own, because this name lacks the tool's mark and leftoversIn does not list
    // it.
    EXPECT_TRUE(file(".notes.part").existsAsFile());
}

TEST_F(RenderToolTest, IntegerOutputIsRoundedAndSixteenBitsAreDithered)
{
    // Half of the input silent, half the test tone: the 16-bit file holds the
    // float render within one and a half steps, with noise in the silence; the
    // 24-bit file within half a step, silent where the input is.
    auto signal = formats::makeSignal(2, 9600, 48000.0, 3);
    // Silences the first 4800 of the 9600 frames in both channels. The dither check needs a
    // stretch where the exact result is zero.
    for (int c = 0; c < 2; ++c)
        signal.clear(c, 0, 4800);
    ASSERT_TRUE(formats::writeAudio(file("half.wav"), signal, 48000.0, 32));
    ASSERT_EQ(render({path("half.wav"), "-o", path("float.wav"), "-q"}).exitCode, 0);
    const auto reference = formats::readAudio(file("float.wav"));
    ASSERT_TRUE(reference.has_value());

    for (const int bits : {16, 24})
    {
        SCOPED_TRACE(bits);
        const auto name = "int" + juce::String(bits) + ".wav";
        const auto run = render({path("half.wav"), "-o", path(name), "--bits", std::to_string(bits), "-q"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto rendered = formats::readAudio(file(name));
        ASSERT_TRUE(rendered.has_value());
        EXPECT_EQ(rendered->bitsPerSample, static_cast<unsigned int>(bits));
        EXPECT_FALSE(rendered->usesFloatingPointData);

        // The distance between two neighbouring integer values on the scale of -1 to 1: 1/32768
        // for 16 bits and 1/8388608 for 24.
        const double step = std::ldexp(1.0, 1 - bits);
        double largestError = 0.0, sumOfErrors = 0.0;
        int noisyInSilence = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 9600; ++i)
            {
                const double error = static_cast<double>(rendered->buffer.getSample(c, i)) -
                                     static_cast<double>(reference->buffer.getSample(c, i));
                largestError = std::max(largestError, std::abs(error));
                sumOfErrors += error;
                if (i < 4800 && rendered->buffer.getSample(c, i) != 0.0f)
                    ++noisyInSilence;
            }
        // Rounding alone is off by at most half a step, and the dither noise may add up to one
        // more at 16 bits. The factor 1.0001 leaves room for floating-point error.
        EXPECT_LE(largestError, (bits == 16 ? 1.5 : 0.5) * step * 1.0001);
        // 19200 is 2 channels of 9600 samples. Cutting off the fraction instead of rounding would
        // shift the mean by about half a step, ten times what is allowed here.
        EXPECT_LT(std::abs(sumOfErrors / 19200.0), 0.05 * step) << "the rounding has no bias";
        // The silent part has 2 x 4800 = 9600 samples, so a quarter is about 2400 noisy ones. The
        // limit of 1920 leaves a margin for chance.
        if (bits == 16)
            EXPECT_GT(noisyInSilence, 9600 / 5) << "dither (a quarter of the samples, for one step either way)";
        else
            EXPECT_EQ(noisyInSilence, 0);
    }
}

// Levels far outside the window's range, as a hand-edited or downloaded file
// may hold, played at depth 200 % from a preset and from a state: no output
// sample is louder than twice its input.
TEST_F(RenderToolTest, CraftedLevelsNeverPlayLouderThanTwiceTheInput)
{
    // Levels far above and below the range, one slightly above it, and a plain 1. The first lane
    // goes through them in turn, so steps 0, 6, 12 and so on get 9999 and steps 5, 11, 17 and so
    // on get 1.
    const char* levels[] = {"9999", "-5", "1e30", "-1e30", "1.5", "1"};
    juce::String lanes[4];
    for (int s = 0; s < 32; ++s)
    {
        lanes[0] << "<STEP id=\"" << s << "\" value=\"" << levels[s % 6] << "\"/>";
        lanes[1] << "<STEP id=\"" << s << "\" value=\"" << (s % 2 == 0 ? "9999" : "-3") << "\"/>";
        lanes[2] << "<STEP id=\"" << s << "\" value=\"" << (s % 3 == 0 ? "1e30" : "-1e30") << "\"/>";
        lanes[3] << "<STEP id=\"" << s << "\" value=\"" << (s % 4 == 0 ? "1e30" : "99") << "\"/>";
    }
    const juce::String sequencer = "<Sequencer><Pattern length=\"32\"><LANE>" + lanes[0] + "</LANE><LANE>" + lanes[1] +
                                   "</LANE><LANE>" + lanes[2] + "</LANE><LANE>" + lanes[3] +
                                   "</LANE></Pattern></Sequencer>";
    // A depth of 200 allows the largest gain. The large denominator makes the steps short, which
    // matters because the input lasts only 0.2 s.
    const juce::String parameters = "<Parameters><PARAM id=\"EnvelopeDepth\" value=\"200\"/>"
                                    "<PARAM id=\"SequencerRateDenom\" value=\"32\"/></Parameters>";
    ASSERT_TRUE(
        file("Crafted.ml").replaceWithText("<Morlane product=\"Pulsane v3\">" + parameters + sequencer + "</Morlane>"));
    // The same content without the product attribute, which the preset file needs and the state
    // chunk goes without.
    const auto document = ("<Morlane>" + parameters + sequencer + "</Morlane>").toStdString();
    // Builds a state chunk byte by byte: the mark, the length of the text as a 4-byte
    // little-endian number, the text, and a zero byte that the length does not count.
    juce::MemoryOutputStream chunk;
    chunk.write("VC2!", 4);
    chunk.writeInt(static_cast<int>(document.size()));
    chunk.write(document.data(), document.size());
    chunk.writeByte(0);
    ASSERT_TRUE(file("crafted.state").replaceWithData(chunk.getData(), chunk.getDataSize()));

    const auto dry = formats::readAudio(input());
    ASSERT_TRUE(dry.has_value());
    for (const auto& source : {std::vector<std::string>{"--preset", path("Crafted.ml")},
                               std::vector<std::string>{"--state", path("crafted.state")}})
    {
        SCOPED_TRACE(source[0]);
        // Both sources render to the same name, so the second needs -f.
        std::vector<std::string> arguments = {path("in.wav"), "-o", path("crafted.wav"), "-f", "-q"};
        arguments.insert(arguments.end(), source.begin(), source.end());
        const auto run = render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto rendered = formats::readAudio(file("crafted.wav"));
        ASSERT_TRUE(rendered.has_value());
        float loudest = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered->buffer.getNumSamples(); ++i)
            {
                const float in = std::abs(dry->buffer.getSample(c, i));
                const float out = std::abs(rendered->buffer.getSample(c, i));
                // The tiny allowance covers float rounding only. Where the input is exactly 0, the
                // output has to be exactly 0 too.
                ASSERT_LE(out, 2.0f * in * (1.0f + 1.0e-6f)) << "channel " << c << " sample " << i;
                // The ratio is taken only where the input is above 0.001, as dividing by samples
                // near zero would magnify rounding errors.
                if (in > 1.0e-3f)
                    loudest = std::max(loudest, out / in);
            }
        // Proves that the limit is really reached; a render that came out too quiet would pass the
        // check above for the wrong reason.
        EXPECT_GT(loudest, 1.99f) << "the steps at level 1 play at twice the input";
    }
}
} // namespace

namespace
{
// A transport playing from quarter note 0 at a fixed tempo.
class PlayingFromZero : public juce::AudioPlayHead
{
public:
    PlayingFromZero(double rate, double tempo) : sampleRate(rate), bpm(tempo) {}
    // The sample at the start of the current block. The host loop has to set it before each
    // processBlock call, as nothing in this class advances it.
    juce::int64 samples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        // Samples to quarter notes: at 48000 Hz and 120 BPM, sample 24000 is 24000 x 120 / (60 x
        // 48000) = 1.
        info.setPpqPosition(static_cast<double>(samples) * bpm / (60.0 * sampleRate));
        info.setTimeInSamples(samples);
        return info;
    }

private:
    double sampleRate, bpm;
};

// The processor as a host drives it with notes and a sidechain: blocks of 512 samples,
// each note-on at its offset in the block that holds its sample, the sidechain's channels
// after the input's (silent past its end).
juce::AudioBuffer<float> renderWithNotes(MorlaneTemplateAudioProcessor& processor,
                                         const juce::AudioBuffer<float>& input, double rate, double bpm,
                                         const std::vector<std::pair<juce::int64, int>>& noteOns,
                                         const juce::AudioBuffer<float>* sidechain)
{
    const auto setOf = [](int channels)
    { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    const int channels = input.getNumChannels(), extra = sidechain != nullptr ? sidechain->getNumChannels() : 0;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(setOf(channels));
    layout.outputBuses.add(setOf(channels));
    // The second input bus exists only when the processor was built with one. If it is there but
    // no sidechain was passed, it is switched off explicitly, because a layout has to name every
    // bus.
    if (processor.getBusCount(true) > 1)
        layout.inputBuses.add(extra > 0 ? setOf(extra) : juce::AudioChannelSet::disabled());
    // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(processor.setBusesLayout(layout));

    PlayingFromZero transport(rate, bpm);
    processor.setPlayHead(&transport);
    processor.setRateAndBufferSizeDetails(rate, 512);
    processor.prepareToPlay(rate, 512);
    // The copy of the input only gives the output its size; each sample is overwritten in the
    // loop. The block holds the input's channels first and then the sidechain's.
    juce::AudioBuffer<float> output(input), block(channels + extra, 512);
    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        const int count = std::min(512, input.getNumSamples() - start);
        // The block still holds the output and sidechain of the round before. Clearing it makes
        // the sidechain channels silent once their file has ended.
        block.clear();
        for (int c = 0; c < channels; ++c)
            block.copyFrom(c, 0, input, c, start, count);
        // A sidechain shorter than the input is silent after its end.
        const int sideCount = std::clamp(extra > 0 ? sidechain->getNumSamples() - start : 0, 0, count);
        // For a sidechain of 72000 samples, the block at 71680 copies the last 320. For the next
        // one, at 72192, the difference is negative and the clamp makes it 0, so nothing is
        // copied.
        for (int c = 0; c < extra && sideCount > 0; ++c)
            block.copyFrom(channels + c, 0, *sidechain, c, start, sideCount);
        // A new buffer for each block, so no note is sent twice. A note at sample 24000 falls into
        // the block starting at 23552, at offset 448. Channel 1 and velocity 100 are used for all
        // notes, though the MIDI files vary both, so a match with the tool also shows that neither
        // affects the sound.
        juce::MidiBuffer midi;
        for (const auto& [sample, note] : noteOns)
            if (sample >= start && sample < start + count)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)),
                              static_cast<int>(sample - start));
        // Has to happen before processBlock, which asks the play head for its position during the
        // call.
        transport.samples = start;
        // Refers to the block's own memory but with the real length, so the last block is shorter:
        // 96000 samples end with one of 256.
        juce::AudioBuffer<float> part(block.getArrayOfWritePointers(), block.getNumChannels(), count);
        processor.processBlock(part, midi);
        // The processor works in place, so its output is in the first channels of the block. The
        // sidechain channels behind them are not copied.
        for (int c = 0; c < channels; ++c)
            output.copyFrom(c, start, block, c, 0, count);
    }
    // The transport is a local variable, and the processor outlives it. Without this it would keep
    // a pointer to an object that no longer exists.
    processor.setPlayHead(nullptr);
    return output;
}

// Silence with bursts of a tone (5 ms at half of full scale, loud from their first sample)
// starting at the given samples.
juce::AudioBuffer<float> bursts(int channels, int length, const std::vector<int>& starts)
{
    juce::AudioBuffer<float> buffer(channels, length);
    buffer.clear();
    // A burst has 240 samples, 5 ms at 48 kHz, and is cut off at the end of the buffer. The cosine
    // starts at its peak, so the very first sample is 0.5; a sine would start at 0 and blur the
    // sample at which the trigger should fire.
    for (const int start : starts)
        for (int i = 0; i < 240 && start + i < length; ++i)
            for (int c = 0; c < channels; ++c)
                buffer.setSample(c, start + i, 0.5f * std::cos(0.1f * static_cast<float>(i)));
    return buffer;
}
} // namespace

// The MIDI and sidechain files of the trigger cases, written into the folder, and the cases.
std::vector<TriggerCase> RenderToolTest::writeTriggerFixtures() const
{
    // 960 ticks a quarter note at 120 BPM, then 60 BPM from tick 1920 (1 s): ticks 960,
    // 1920 and 2400 are 0.5, 1 and 1.5 s; tick 8000 is after the end. Across tracks and
    // channels, with note-offs between.
    EXPECT_TRUE(writeMidi(file("tempo.mid"), 960, {{0, 120.0}, {1920, 60.0}},
                          {{0, 1, 960, 60, 100},
                           {0, 1, 1000, 60, 0},
                           {1, 10, 1920, 64, 90},
                           {2, 16, 2400, 67, 80},
                           {2, 16, 8000, 60, 80}}));
    // No tempo event: ticks 48 and 100 of 96 a quarter note at 150 BPM are 0.2 and 0.41667 s.
    EXPECT_TRUE(writeMidi(file("beats.mid"), 96, {}, {{0, 1, 48, 50, 100}, {0, 1, 100, 51, 100}}));
    // 600 notes at tick 48, in one block: 88 more than the plug-in takes in a block.
    std::vector<MidiNote> chord;
    // The same notes for the reference host, in the same order, so that the processor itself
    // decides there which of them it takes.
    std::vector<std::pair<juce::int64, int>> chordOns;
    for (int k = 0; k < 600; ++k)
    {
        chord.push_back({0, 1 + k % 16, 48, k % 128, 100});
        // Tick 48 of 96 is half a quarter note, 0.2 s at 150 BPM and so sample 9600. The case that
        // uses this file must therefore pass --bpm 150.
        chordOns.emplace_back(9600, k % 128);
    }
    EXPECT_TRUE(writeMidi(file("chord.mid"), 96, {}, chord));
    // SMPTE time, 25 frames of 40 ticks a second: ticks 250 and 1001 are 0.25 and 1.001 s.
    EXPECT_TRUE(writeMidi(file("smpte.mid"), -40, {}, {{0, 1, 250, 50, 100}, {0, 1, 1001, 51, 100}}));
    // Note 38 chooses pattern 3 at tick 35 (8750 samples at 120 BPM), in step 2, which
    // pattern 1 leaves silent and pattern 3 plays.
    EXPECT_TRUE(writeMidi(file("pattern.mid"), 96, {}, {{0, 1, 35, 38, 100}}));
    // Bursts at 10000, 40000 and 70000 in 1.5 s of sidechain; the input 40 dB below them.
    EXPECT_TRUE(formats::writeAudio(file("side-mono.wav"), bursts(1, 72000, {10000, 40000, 70000}), 48000.0, 32));
    EXPECT_TRUE(formats::writeAudio(file("side-stereo.wav"), bursts(2, 72000, {10000, 40000, 70000}), 48000.0, 32));

    // The tempo column is the speed of the pattern, not of the notes. In the first case the
    // pattern runs at 90 BPM while the file's own tempo map places its notes. The cases with a
    // first change expect both renders to be identical up to that sample: the pattern note at 8750
    // and the first burst at 10000.
    return {
        {"MIDI mode, the file's tempo map",
         2,
         {"--trigger", "midi", "--bpm", "90", "--midi", path("tempo.mid")},
         {"--trigger", "midi", "--bpm", "90"},
         90.0,
         1.0f,
         {{24000, 60}, {48000, 64}, {72000, 67}},
         nullptr,
         -1,
         "(3 notes, timed by the file; 1 after the input's end left out)\nTriggers: the pattern restarted 3 "
         "times"},
        {"MIDI mode, no tempo map: at the render's tempo",
         1,
         {"--trigger", "midi", "--bpm", "150", "--midi", path("beats.mid")},
         {"--trigger", "midi", "--bpm", "150"},
         150.0,
         1.0f,
         {{9600, 50}, {20000, 51}},
         nullptr,
         -1,
         "(2 notes, timed at the render's tempo)\nTriggers: the pattern restarted 2 times"},
        {"MIDI mode, SMPTE time",
         1,
         {"--trigger", "midi", "--bpm", "150", "--midi", path("smpte.mid")},
         {"--trigger", "midi", "--bpm", "150"},
         150.0,
         1.0f,
         {{12000, 50}, {48048, 51}},
         nullptr,
         -1,
         "(2 notes, timed by the file)\nTriggers: the pattern restarted 2 times"},
        {"more notes in a block than the plug-in takes",
         1,
         {"--trigger", "midi", "--bpm", "150", "--midi", path("chord.mid")},
         {"--trigger", "midi", "--bpm", "150"},
         150.0,
         1.0f,
         chordOns,
         nullptr,
         -1,
         "Note: 88 notes fell in blocks of 512 samples that held more than 512 notes"},
        {"a pattern note in the sync mode",
         2,
         {"--midi", path("pattern.mid")},
         {},
         120.0,
         0.0f,
         {{8750, 38}},
         nullptr,
         8750,
         "(1 note, timed at the render's tempo)\n"},
        {"audio mode, a mono sidechain shorter than the stereo input",
         2,
         {"--trigger", "audio", "--sidechain", path("side-mono.wav")},
         {"--trigger", "audio"},
         120.0,
         2.0f,
         {},
         "side-mono.wav",
         10000,
         "(mono)\nTriggers: the pattern restarted 3 times"},
        {"audio mode, a stereo sidechain beside a mono input",
         1,
         {"--trigger", "audio", "--sidechain", path("side-stereo.wav")},
         {"--trigger", "audio"},
         120.0,
         2.0f,
         {},
         "side-stereo.wav",
         10000,
         "(stereo)\nTriggers: the pattern restarted 3 times"},
    };
}

// Notes of a MIDI file and the sound of a sidechain file reach the processor at their
// samples: the render equals the processor given them there by a host, not one sample
// off, and the summary says what they did.
TEST_F(RenderToolTest, NotesAndSidechainActAtTheirSamples)
{
    const auto preset = juce::File(PULSANE_FACTORY_PRESET_DIR).getChildFile("Trance Gate 16.ml").getFullPathName();
    const auto cases = writeTriggerFixtures();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto signal = formats::makeSignal(c.channels, 96000, 48000.0, 8);
        // A gain of 0.01 is 40 dB down. In the audio mode the input must stay too quiet to trigger
        // anything by itself, so the restarts counted come from the sidechain.
        signal.applyGain(0.01f);
        ASSERT_TRUE(formats::writeAudio(file("quiet.wav"), signal, 48000.0, 32));
        const auto input = formats::readAudio(file("quiet.wav"));
        ASSERT_TRUE(input.has_value());

        // The output names are the same for all cases, hence -f. The case's options follow the
        // preset on the command line.
        const auto renderTo = [&](const juce::String& name, const std::vector<std::string>& options)
        {
            std::vector<std::string> arguments = {path("quiet.wav"),   "-o", path(name), "-f", "--preset",
                                                  preset.toStdString()};
            arguments.insert(arguments.end(), options.begin(), options.end());
            return render(arguments);
        };
        const auto run = renderTo("with.wav", c.arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
        const auto alone = renderTo("without.wav", c.without);
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        // Rules out restarts that do not come from the notes or the sidechain, which would make
        // the counts in the summary meaningless.
        EXPECT_EQ(alone.out.find("Triggers:"), std::string::npos) << "the input alone triggers nothing";
        const auto with = formats::readAudio(file("with.wav")), without = formats::readAudio(file("without.wav"));
        ASSERT_TRUE(with.has_value() && without.has_value());

        std::optional<formats::LoadedAudio> sidechain;
        if (c.sidechain != nullptr)
            sidechain = formats::readAudio(file(c.sidechain));
        // Builds a new processor for each call, so nothing is carried over from one run to the
        // next. The trigger mode is applied after the preset, just as the tool's options go over
        // one. The shift moves each note by that many samples.
        const auto reference = [&](juce::int64 shift)
        {
            auto processor =
                std::make_unique<MorlaneTemplateAudioProcessor>(MorlaneTemplateAudioProcessor::Buses::withSidechain);
            processor->presetManager.loadPreset(juce::File(preset));
            formats::applyParameters(*processor, {{morlane::kParameter_TriggerMode, c.triggerMode}});
            auto notes = c.noteOns;
            for (auto& note : notes)
                note.first += shift;
            return renderWithNotes(*processor, input->buffer, 48000.0, c.bpm, notes,
                                   sidechain ? &sidechain->buffer : nullptr);
        };
        EXPECT_EQ(formats::firstDifference(with->buffer, reference(0)), -1);
        // Shows that the comparison would notice an error of a single sample. Cases with only a
        // sidechain are left out, because the shift moves notes and would change nothing there.
        if (!c.noteOns.empty())
        {
            EXPECT_NE(formats::firstDifference(with->buffer, reference(1)), -1) << "one sample later sounds different";
        }
        const auto change = formats::firstDifference(with->buffer, without->buffer);
        // The notes or the sidechain must be heard at all; otherwise a tool that ignored them
        // could pass this far.
        EXPECT_NE(change, -1);
        if (c.firstChange >= 0)
        {
            // The exact sample matters: an earlier change would mean that the trigger leaked
            // forward in time, a later one that it was delayed.
            EXPECT_EQ(change, c.firstChange);
        }
    }
}

// The drum loop of --make-drum-loop triggers once for every kick in the audio mode,
// never for its hi-hat, and keeps its kicks off the step grid.
TEST_F(RenderToolTest, TheDrumLoopTriggersOncePerKick)
{
    // --seconds sets the length, so 4 seconds at 48 kHz give the 192000 frames checked below.
    const auto made = render({"--make-drum-loop", "-o", path("drums.wav"), "--seconds", "4"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto drums = formats::readAudio(file("drums.wav"));
    ASSERT_TRUE(drums.has_value());
    EXPECT_EQ(drums->buffer.getNumSamples(), 4 * 48000);
    EXPECT_EQ(drums->buffer.getNumChannels(), 2);

    // No sidechain is given, so the audio mode listens to the input itself.
    const auto run = render({path("drums.wav"), "-o", path("out.wav"), "--trigger", "audio", "--plot", path("p.png")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Eight restarts in 4 seconds are one every half second on average. A hi-hat that also
    // triggered, or a kick that triggered twice, would raise the count.
    EXPECT_NE(run.out.find("Triggers: the pattern restarted 8 times"), std::string::npos) << run.out;
}
