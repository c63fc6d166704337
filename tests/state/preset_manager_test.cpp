/*
 * Exercises a preset library through a bare processor instance: saving, loading, refusing,
 * listing, and what each does to parameters, patterns, current path and change notices. Most load
 * tests first mark the instance with recognisable values, capture a snapshot, load a file written
 * into a scratch folder, then compare snapshots, so a value wrongly touched shows up. Refusals
 * arrive through two callbacks that the fixture collects into lists, one for presets of another
 * product and one for files that cannot be used. A change counter covers just the actions after
 * its construction, so it has to be created after the instance is prepared.
 */
#include "engine/identity.h"
#include "state/preset_manager.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>

namespace
{
using testing_support::capture;
using testing_support::ChangeCounter;
using Instance = testing_support::BareInstance;

// An instance whose preset library reports the presets it refuses (the window
// shows the alert for them), and a scratch folder that is removed afterwards.
struct PresetFixture : ::testing::Test
{
    PresetFixture()
    {
        // Both callbacks append to lists that loops must clear before each load; otherwise the
        // size checks would also count earlier refusals.
        processor.presetManager.onIncompatiblePreset = [this](const juce::String& name) { alerts.push_back(name); };
        processor.presetManager.onUnreadablePreset = [this](const juce::File& file, morlane::PresetProblem problem)
        { problems.emplace_back(file, problem); };
    }
    ~PresetFixture() override { folder.deleteRecursively(); }

    // Creates missing parent folders first, so a name such as "Factory/Sub/Deep.ml" is enough to
    // lay out a tree. An existing file of that name is replaced.
    juce::File write(const juce::String& name, const juce::String& text)
    {
        auto file = folder.getChildFile(name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return file;
    }

    Instance processor;
    std::vector<juce::String> alerts;                                    // the preset names reported
    std::vector<std::pair<juce::File, morlane::PresetProblem>> problems; // the other refusals reported
    juce::File folder = testing_support::makeUniqueFolder("pulsane_presets");
};

// Left unclosed on purpose: a test appends its elements and then "</Morlane>". Leaving the closing
// tag out yields the truncated document used further down.
const juce::String kGoodRoot = "<Morlane product=\"Pulsane v3\" version=\"3.0.1\">";
// 70 differs both from the 50 a fresh instance has and from the 61 that marking sets, so the swing
// alone tells whether a file's parameters were applied.
const juce::String kParameters = "<Parameters><PARAM id=\"SequencerSwing\" value=\"70.0\"/></Parameters>";
const juce::String kSequencer = "<Sequencer><Pattern length=\"9\"><LANE><STEP id=\"0\" value=\"0.25\"/></LANE>"
                                "</Pattern></Sequencer>";

// Reads the parameter in its own units, not normalised to 0..1, so results compare directly with
// the value written in the XML.
float swing(Instance& p)
{
    return p.parameters.getRawParameterValue(morlane::kParameter_SequencerSwing)->load();
}

TEST_F(PresetFixture, WrittenPresetReadsBackCompletelyAndBecomesCurrent)
{
    // The fixed seed gives the same state on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    testing_support::randomise(processor, random);
    const auto file = folder.getChildFile("Saved.ml");
    ChangeCounter changes(processor.presetManager);

    ASSERT_TRUE(processor.presetManager.savePreset(file));
    EXPECT_EQ(processor.presetManager.presetPath, file.getFullPathName());
    EXPECT_EQ(changes.delivered(), 1);

    // The framework's default text format, without the state's preset path.
    const auto text = file.loadFileAsString();
    // Pins the exact head of the file, CRLF line ends and blank line included; a change of XML
    // formatting fails here even if the file would still load.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Morlane product=\"Pulsane v3\" "
                                "version=\"3.0.1\">\r\n  <Parameters>\r\n"))
        << text.substring(0, 200);
    EXPECT_FALSE(text.contains("presetPath"));
    EXPECT_TRUE(text.contains("<LANE id=\"3\" reference=\"type\">"));

    Instance other;
    // Gives the receiving instance values of its own, so equality after the load comes from the
    // file and not from two instances that started alike.
    testing_support::mark(other);
    ChangeCounter otherChanges(other.presetManager);
    other.presetManager.loadPreset(file);
    EXPECT_EQ(otherChanges.delivered(), 1);

    const auto expected = capture(processor);
    const auto actual = capture(other);
    EXPECT_EQ(actual.parameters, expected.parameters);
    EXPECT_EQ(actual.presetPath, file.getFullPathName());
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(actual.bits[i], expected.bits[i]);
    for (int p = 0; p < 8; ++p)
        for (int l = 0; l < 4; ++l)
            for (int s = 0; s < 32; ++s)
            {
                // The first 8 entries, compared above, come before the steps. Each pattern then
                // takes 256 entries and each lane 32, so pattern 1, lane 2, step 3 is at 8 + 256 +
                // 64 + 3 = 331. The loops visit lanes 0 to 3.
                const auto i = size_t(8 + p * 256 + l * 32 + s);
                // Asserts instead of expecting, so one misplaced block stops at its first step and
                // does not print up to 1024 failures.
                ASSERT_EQ(actual.bits[i], expected.bits[i]) << p << " " << l << " " << s;
            }
}

TEST_F(PresetFixture, IncompatiblePresetsAreReportedByNameAndChangeNothing)
{
    // Nearly every case carries parameters that would load under the right root, so only the
    // root's name or its product can be the cause of refusal. Both are matched with case:
    // "morlane" and "pulsane v3" are refused.
    const struct
    {
        const char* file;
        juce::String text;
    } cases[] = {
        {"Other Maker.ml", "<Acme product=\"Pulsane v3\">" + kParameters + kSequencer + "</Acme>"},
        {"lower case root.ml", "<morlane product=\"Pulsane v3\">" + kParameters + "</morlane>"},
        {"No Product.ml", "<Morlane>" + kParameters + kSequencer + "</Morlane>"},
        {"Other Product.ml", "<Morlane product=\"Pulsane v2\">" + kParameters + "</Morlane>"},
        {"Product Case.ml", "<Morlane product=\"pulsane v3\">" + kParameters + "</Morlane>"},
        {"two.dots.here.ml", "<Other/>"},
    };

    testing_support::mark(processor);
    const auto before = capture(processor);
    ChangeCounter changes(processor.presetManager);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        alerts.clear();
        processor.presetManager.loadPreset(write(c.file, c.text));
        ASSERT_EQ(alerts.size(), 1u);
        // Only the last extension is dropped, so "two.dots.here.ml" is reported as
        // "two.dots.here".
        EXPECT_EQ(alerts[0], juce::File(folder.getChildFile(c.file)).getFileNameWithoutExtension());
        EXPECT_TRUE(capture(processor) == before);
    }
    EXPECT_EQ(changes.delivered(), 0);
}

// Every file that cannot be used changes nothing and is reported with what is
// wrong with it, in the words the render tool prints.
TEST_F(PresetFixture, UnreadableFilesAreReportedWithWhatIsWrong)
{
    using morlane::PresetProblem;
    auto big = folder.getChildFile("Big.ml");
    {
        // The inner scope closes the stream, which flushes it, before the file's size matters. One
        // byte over the limit is the smallest file that must be refused as too large.
        juce::FileOutputStream out(big);
        out.writeRepeatedByte(' ', size_t(morlane::PresetManager::kMaxPresetFileSize) + 1);
    }
    // A folder with the preset extension exists under that path yet cannot be read as a file, so
    // it needs an answer different from a missing one.
    folder.getChildFile("Folder.ml").createDirectory();
    struct Case
    {
        juce::File file;
        PresetProblem problem;
        // Null where another case with the same problem already checks the wording.
        const char* words;
    };
    // The order matters to the end of the test, which picks cases[1], the empty file, by index.
    // "Hollow.ml" has a valid root and product, so it gets past the checks for those and fails
    // only because it holds neither of the two known elements.
    const Case cases[] = {
        {folder.getChildFile("Missing.ml"), PresetProblem::missing, "cannot read preset 'X': no such file"},
        {write("Empty.ml", ""), PresetProblem::notWellFormed, "preset 'X' is damaged: not a well-formed XML document"},
        {write("Truncated.ml", kGoodRoot + kParameters), PresetProblem::notWellFormed, nullptr},
        {write("Not XML.ml", "level 1, 2, 3"), PresetProblem::notWellFormed, nullptr},
        {write("Hollow.ml", kGoodRoot + "<Other/></Morlane>"), PresetProblem::empty,
         "preset 'X' is damaged: it holds neither parameters nor patterns"},
        {folder.getChildFile("Folder.ml"), PresetProblem::folder, "preset 'X' is a folder, not a preset file"},
        {big, PresetProblem::tooLarge, "preset 'X' is too large to be a preset"},
    };

    testing_support::mark(processor);
    const auto before = capture(processor);
    ChangeCounter changes(processor.presetManager);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        problems.clear();
        // The problem reaches the caller twice, as the return value and through the callback, and
        // both must agree.
        EXPECT_EQ(processor.presetManager.loadPreset(c.file), c.problem);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].first, c.file);
        EXPECT_EQ(problems[0].second, c.problem);
        if (c.words != nullptr)
        {
            EXPECT_EQ(morlane::PresetReading::describe(c.problem, "'X'"), c.words);
        }
        // These refusals must not also arrive as an incompatible product; one file gives one
        // report.
        EXPECT_TRUE(alerts.empty());
        EXPECT_TRUE(capture(processor) == before);
    }
    EXPECT_EQ(changes.delivered(), 0);

    // The quiet load reports nothing; the caller tells.
    problems.clear();
    // applyPreset returns the problem without invoking the callback, unlike loadPreset, so a
    // caller that drops the result loses the error.
    EXPECT_EQ(processor.presetManager.applyPreset(cases[1].file), PresetProblem::notWellFormed);
    EXPECT_TRUE(problems.empty());
}

TEST_F(PresetFixture, ADocumentCannotMakeTheReaderOpenOtherFiles)
{
    // The text is a complete parameter element: were the entity expanded from this file, the swing
    // would become 33 instead of staying at the fresh instance's 50.
    const auto secret = write("secret.txt", "<PARAM id=\"SequencerSwing\" value=\"33.0\"/>");
    processor.presetManager.loadPreset(write("Entity.ml", "<!DOCTYPE Morlane [<!ENTITY e SYSTEM \"" +
                                                              secret.getFullPathName() + "\">]>" + kGoodRoot +
                                                              "<Parameters>&e;</Parameters></Morlane>"));
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(swing(processor), 50.0f);
}

// Both readers share one rule set: what a "Sequencer" element does to the
// patterns is the same whether it arrives in a chunk or in a preset file.
TEST_F(PresetFixture, PresetAndChunkReadTheSameSequencerElementAlike)
{
    // The bodies cover absent parts, a step without a value, a "nan", a length of 99, other tag
    // names and a step id given twice. What each one results in is not fixed here, only that both
    // readers arrive at the same patterns.
    const juce::String bodies[] = {
        "",                                                                                   // no patterns: all kept
        "<Pattern length=\"4\"/>",                                                            // no lanes: steps kept
        "<Pattern length=\"4\"><LANE/><LANE><STEP id=\"3\" value=\"0.5\"/></LANE></Pattern>", // missing steps kept
        "<Pattern><LANE><STEP id=\"31\"/><STEP id=\"0\" value=\"nan\"/></LANE></Pattern><P length=\"99\"/>",
        "<P length=\"2\"><L><STEP id=\"2\" value=\"0.1\"/><STEP id=\"2\" value=\"0.9\"/></L></P>",
    };
    for (const auto& body : bodies)
    {
        SCOPED_TRACE(body);
        const auto document = "<Sequencer>" + body + "</Sequencer>";

        // New instances for each body, marked alike, so that kept values match and nothing carries
        // over from the previous body.
        Instance viaPreset, viaChunk;
        testing_support::mark(viaPreset);
        testing_support::mark(viaChunk);
        viaPreset.presetManager.loadPreset(write("Body.ml", kGoodRoot + kParameters + document + "</Morlane>"));

        const auto xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Morlane>" + kParameters + document + "</Morlane>";
        juce::MemoryBlock chunk;
        chunk.append("VC2!", 4);
        // The chunk is the four characters "VC2!", a little-endian 32-bit byte count, then the
        // text and a zero byte. The count leaves out the zero: 200 bytes of XML store 200 and make
        // a chunk of 4 + 4 + 201 = 209 bytes.
        const auto length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(xml.getNumBytesAsUTF8()));
        chunk.append(&length, 4);
        chunk.append(xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
        viaChunk.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));

        EXPECT_EQ(capture(viaPreset).bits, capture(viaChunk).bits);
        // The pattern comparison alone would also pass if both inputs had been refused; the swing
        // of 70 shows that the preset was really read.
        EXPECT_EQ(swing(viaPreset), 70.0f);
    }
}

TEST_F(PresetFixture, MissingParametersOrSequencerLeaveThatPartAlone)
{
    testing_support::mark(processor);
    ChangeCounter changes(processor.presetManager);

    // No "Parameters": parameters and path stay, patterns are read.
    processor.presetManager.loadPreset(write("No Parameters.ml", kGoodRoot + kSequencer + "</Morlane>"));
    // 61 and the path below are the marked values. Without parameters the file does not become the
    // current preset, and no change is announced although its patterns were taken over.
    EXPECT_EQ(swing(processor), 61.0f);
    EXPECT_EQ(processor.presetManager.presetPath, "/marked/Marked.ml");
    EXPECT_EQ(processor.sequencerData.patternLength[0].load(), 9.0f);
    EXPECT_EQ(processor.sequencerData.stepValues[0][0][0].load(), 0.25f);
    EXPECT_EQ(changes.delivered(), 0);

    // No "Sequencer": only the parameters (and the path) change.
    testing_support::mark(processor);
    // Captured after marking again, since the first load has altered the patterns.
    const auto before = capture(processor);
    const auto file = write("No Sequencer.ml", kGoodRoot + kParameters + "</Morlane>");
    processor.presetManager.loadPreset(file);
    EXPECT_EQ(swing(processor), 70.0f);
    EXPECT_EQ(processor.presetManager.presetPath, file.getFullPathName());
    EXPECT_EQ(capture(processor).bits, before.bits);
    EXPECT_EQ(changes.delivered(), 1);
}

TEST_F(PresetFixture, PresetsComeInThePresetOrderByFileName)
{
    // The order ‹ › step in and the LV2 bundle lists the factory presets in: by file
    // name, capitals before small letters, Default among the others.
    for (const char* name : {"b.ml", "Default.ml", "B.ml", "Ambient.ml", "a b.ml", "a.ml"})
        write(juce::String("Factory/") + name, "x");
    // The files hold just "x", so listing goes by name and does not parse. Names compare by
    // character code: capitals precede small letters, and "a b.ml" precedes "a.ml" because a space
    // sorts below a dot.
    juce::StringArray names;
    for (const auto& f : morlane::PresetManager::presetsInFolder(folder.getChildFile("Factory")))
        names.add(f.getFileName());
    EXPECT_EQ(names.joinIntoString("|"), "Ambient.ml|B.ml|Default.ml|a b.ml|a.ml|b.ml");

    // Setting the path is enough to select the folder; no preset has to be loaded.
    processor.presetManager.presetPath = folder.getChildFile("Factory/B.ml").getFullPathName();
    EXPECT_EQ(processor.presetManager.getPresetList(),
              morlane::PresetManager::presetsInFolder(folder.getChildFile("Factory")));
}

TEST_F(PresetFixture, ListingFollowsTheCurrentPresetsFolder)
{
    // Of these entries only "A.ml" and ".hidden.ml" qualify: the extension is matched with case,
    // subfolders are not searched, and a folder named like a preset is left out.
    write("Factory/A.ml", "x");
    write("Factory/.hidden.ml", "x");
    write("Factory/Capital.ML", "x");
    write("Factory/notes.txt", "x");
    write("Factory/backup.ml.bak", "x");
    write("Factory/Sub/Deep.ml", "x");
    folder.getChildFile("Factory/Dir.ml").createDirectory();
    // This one needs real contents, because the current path, and with it the listed folder, moves
    // only when the load succeeds.
    const auto user = write("User/Mine.ml", kGoodRoot + kParameters + "</Morlane>");

    auto names = [this]
    {
        juce::StringArray result;
        for (const auto& f : processor.presetManager.getPresetList())
            result.add(f.getFileName());
        // Sorted with case so that this test depends on which files are listed and not on their
        // order.
        result.sort(false);
        return result;
    };

    processor.presetManager.presetPath = folder.getChildFile("Factory/A.ml").getFullPathName();
    EXPECT_EQ(names().joinIntoString("|"), ".hidden.ml|A.ml");

    processor.presetManager.loadPreset(user);
    EXPECT_EQ(names().joinIntoString("|"), "Mine.ml");

    processor.presetManager.presetPath = folder.getChildFile("Nowhere/X.ml").getFullPathName();
    EXPECT_TRUE(processor.presetManager.getPresetList().isEmpty());
}

TEST_F(PresetFixture, AFailedWriteLeavesTheOldPresetAndThePathAlone)
{
    const auto existing = write("Keep.ml", "old contents");
    const auto regular = write("regular file", "x");
    const auto directory = folder.getChildFile("Empty Folder.ml");
    directory.createDirectory();

    testing_support::mark(processor);
    ChangeCounter changes(processor.presetManager);

    // A target whose folder is a regular file, and one that is a folder.
    EXPECT_FALSE(processor.presetManager.savePreset(regular.getChildFile("Preset.ml")));
    EXPECT_FALSE(processor.presetManager.savePreset(directory));
    // An empty File names no target at all and must be refused like the others.
    EXPECT_FALSE(processor.presetManager.savePreset(juce::File()));
    EXPECT_TRUE(directory.isDirectory());

    // A write that fails half-way (the file size limit stops it, even for
    // root): the existing preset must survive untouched.
    {
        struct rlimit old
        {
        };
        getrlimit(RLIMIT_FSIZE, &old);
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, the
        // write just fails with an error that savePreset can return.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the old limits keeps the hard limit. Only the soft one is lowered, so the
        // process can raise it again without privileges.
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked after the limit is lifted, because the limit holds for
        // the whole process and could also cut off a test report being written to a file.
        const bool saved = processor.presetManager.savePreset(existing);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(saved);
    }
    EXPECT_EQ(existing.loadFileAsString(), "old contents");
    EXPECT_EQ(processor.presetManager.presetPath, "/marked/Marked.ml");
    EXPECT_EQ(changes.delivered(), 0);

    // No temporary file is left behind, and a good write replaces the old preset.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*_temp*").size(), 0);
    // The same target now succeeds, which shows that the size limit caused the earlier failure and
    // that the failed attempt left nothing in the way.
    EXPECT_TRUE(processor.presetManager.savePreset(existing));
    EXPECT_TRUE(existing.loadFileAsString().startsWith("<?xml"));
    EXPECT_EQ(changes.delivered(), 1);
}
} // namespace
