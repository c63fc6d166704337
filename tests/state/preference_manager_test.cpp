/*
 * Exercises how preferences are written to a settings file, read back by other plug-in instances,
 * and recovered when the file is damaged. Each test works in its own temporary home and compares
 * what an instance answers with what is on disk. An instance keeps its own copy once it has opened
 * the file, so the tests put the file in place before they create the instance that should read
 * it, and create another one to see what was really saved. The last test drives the opening
 * routine directly, with options of its own.
 */
#include "engine/identity.h"
#include "state/preference_manager.h"
#include "state/settings_file.h"
#include "support/state/bare_instance.h"

#include "support/engine/temporary_home.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Instance = testing_support::BareInstance;

// A throw-away home folder for the whole test: the framework resolves "~"
// from HOME whenever a settings file is opened.
struct PreferenceFixture : ::testing::Test
{
    juce::File settingsFile() const { return home.settingsFile(); }

    // gtest builds a new fixture for each test, so no settings carry over between them. The
    // instances are locals of the test bodies and are destroyed before this folder's owner.
    testing_support::TemporaryHome home;
};

TEST_F(PreferenceFixture, FirstStartReadsTheDefaultAndTheFirstWriteCreatesTheFile)
{
    Instance processor;
    EXPECT_EQ(processor.preferenceManager.getPreference("EditorScale", 1.0), 1.0);
    // Reading a missing preference returns the caller's default and must not create the file.
    EXPECT_FALSE(settingsFile().exists());

    processor.preferenceManager.setPreference("EditorScale", 1.5);
    // The instance is still alive here, so the write has to reach the disk during setPreference,
    // not at destruction.
    ASSERT_TRUE(settingsFile().existsAsFile());
    auto xml = juce::parseXML(settingsFile());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    auto* value = xml->getChildByName("VALUE");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getStringAttribute("name"), "EditorScale");
    EXPECT_EQ(value->getDoubleAttribute("val"), 1.5);
    EXPECT_EQ(processor.preferenceManager.getPreference("EditorScale", 1.0), 1.5);
}

TEST_F(PreferenceFixture, InstancesShareTheFileButKeepTheirOwnCopyOnceOpen)
{
    auto a = std::make_unique<Instance>();
    a->preferenceManager.setPreference("EditorScale", 1.25);

    auto b = std::make_unique<Instance>();
    EXPECT_EQ(b->preferenceManager.getPreference("EditorScale", 1.0), 1.25);

    // b writes; a had already opened the file and keeps what it read.
    b->preferenceManager.setPreference("EditorScale", 2.0);
    EXPECT_EQ(a->preferenceManager.getPreference("EditorScale", 1.0), 1.25);

    // Opened after b's write, so it reads 2.0 while a still answers 1.25 from its own copy.
    Instance c;
    EXPECT_EQ(c.preferenceManager.getPreference("EditorScale", 1.0), 2.0);

    // Destroying instances writes nothing unsaved over the last write.
    a.reset();
    b.reset();
    Instance d;
    EXPECT_EQ(d.preferenceManager.getPreference("EditorScale", 1.0), 2.0);
}

TEST_F(PreferenceFixture, WritingTheSameValueAgainLeavesTheFileAlone)
{
    Instance processor;
    processor.preferenceManager.setPreference("EditorScale", 0.75);
    const auto before = settingsFile().loadFileAsString();
    // An old date serves as a marker: a rewrite with identical bytes would pass the text
    // comparison but move the year away from 2001. Months count from 0 in juce::Time, so this is 1
    // January.
    settingsFile().setLastModificationTime(juce::Time(2001, 0, 1, 0, 0));

    processor.preferenceManager.setPreference("EditorScale", 0.75);
    EXPECT_EQ(settingsFile().loadFileAsString(), before);
    EXPECT_EQ(settingsFile().getLastModificationTime().getYear(), 2001);
}

TEST_F(PreferenceFixture, StoredTextThatIsNotAFiniteNumberReadsAsZero)
{
    for (const char* text : {"big", "", "nan", "inf", "-inf", "1e999"})
    {
        SCOPED_TRACE(text);
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText(
            juce::String("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"EditorScale\" val=\"") + text +
            "\"/></PROPERTIES>");
        Instance processor;
        // A value that is present but unusable gives 0.0, not the caller's default; the default is
        // for names the file lacks, such as "Other". "1e999" looks like a number but overflows a
        // double to infinity, so it counts as not finite.
        EXPECT_EQ(processor.preferenceManager.getPreference("EditorScale", 1.0), 0.0);
        EXPECT_EQ(processor.preferenceManager.getPreference("Other", 1.0), 1.0);
    }

    Instance processor;
    processor.preferenceManager.setPreference("EditorScale", 1.5);
    // Non-finite values are ignored on writing too. Had one been stored, the later instance would
    // read 0.0 instead of 1.5.
    processor.preferenceManager.setPreference("EditorScale", std::numeric_limits<double>::quiet_NaN());
    processor.preferenceManager.setPreference("EditorScale", std::numeric_limits<double>::infinity());
    Instance later;
    EXPECT_EQ(later.preferenceManager.getPreference("EditorScale", 1.0), 1.5);
}

// A damaged file is kept beside the new one under another name, the store
// starts from the defaults and saves the next change, and the window is told
// once. A second damaged file does not replace the first one kept.
TEST_F(PreferenceFixture, ACorruptedFileIsKeptAsideAndTheNextChangeIsSaved)
{
    const auto kept = settingsFile().getSiblingFile("Pulsane v3.settings.damaged");
    for (const char* text : {"<PROPERTIES><VALUE name=\"EditorScale\" val=\"2\"", "not xml at all", "<OTHER/>",
                             // found by fuzzing: these hang or overrun the framework's reader
                             "<PROPERTIES><?x?>text<VALUE name=\"EditorScale\" val=\"2\"/></PROPERTIES>",
                             "<PROPERTIES><VALUE name=\"EditorScale\" val=\"2\xff\x80\"/></PROPERTIES>",
                             // the framework's binary format, which this store never writes
                             "PROP\x01"})
    {
        SCOPED_TRACE(text);
        // Frees the name for this round; with an earlier kept file still there, the next would get
        // a numbered name, as at the end of this test.
        kept.deleteFile();
        settingsFile().getParentDirectory().createDirectory();
        // Written as raw bytes, since a text write could alter the sequences that are not valid
        // UTF-8 and spoil the byte comparison below.
        settingsFile().replaceWithData(text, std::strlen(text));
        {
            Instance processor;
            // The default comes back even where the damaged text holds a readable 2: nothing is
            // salvaged from it.
            EXPECT_EQ(processor.preferenceManager.getPreference("EditorScale", 1.0), 1.0);
            processor.preferenceManager.setPreference("EditorScale", 1.75);
            EXPECT_EQ(processor.preferenceManager.getPreference("EditorScale", 1.0), 1.75);
            const auto notice = processor.preferenceManager.takeDamagedFileNotice();
            ASSERT_TRUE(notice.has_value());
            EXPECT_EQ(notice->damaged, settingsFile());
            EXPECT_EQ(notice->keptAs, kept);
            EXPECT_FALSE(processor.preferenceManager.takeDamagedFileNotice().has_value()) << "told once";
        }
        juce::MemoryBlock aside;
        kept.loadFileAsData(aside);
        // Compared as bytes: some of these texts are not valid UTF-8 on purpose.
        EXPECT_EQ(aside, juce::MemoryBlock(text, std::strlen(text)));
        Instance later;
        EXPECT_EQ(later.preferenceManager.getPreference("EditorScale", 1.0), 1.75) << "written afresh";
        EXPECT_FALSE(later.preferenceManager.takeDamagedFileNotice().has_value());
    }

    // The last round's kept file is still in place, so this one must take the "-2" name.
    settingsFile().replaceWithText("garbage again");
    Instance processor;
    // No preference is read or written first: the notice has to be available without that.
    const auto notice = processor.preferenceManager.takeDamagedFileNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->keptAs.getFileName(), "Pulsane v3.settings.damaged-2");
    EXPECT_EQ(notice->keptAs.loadFileAsString(), "garbage again");
    EXPECT_TRUE(kept.existsAsFile());
}

// The Standalone's settings are opened the same way, through the file's own options.
TEST_F(PreferenceFixture, SettingsFilesOpenAfreshAfterSettingAsideADamagedOne)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Other";
    options.filenameSuffix = ".settings";
    options.folderName = "Morlane/Pulsane v3/";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Taken from the same options that open() receives, so the test damages exactly the file that
    // will be opened.
    const auto file = options.getDefaultFile();

    std::optional<morlane::SettingsFile::SetAside> setAside;
    auto settings = morlane::SettingsFile::open(options, &setAside);
    EXPECT_FALSE(setAside.has_value()) << "no file is no damage";
    settings->setValue("tempo", 97.0);
    // PropertiesFile saves pending changes in its destructor. Assigning the result of open()
    // without this reset would read the file before the old object had written 97.
    settings.reset();
    settings = morlane::SettingsFile::open(options, &setAside);
    EXPECT_FALSE(setAside.has_value());
    EXPECT_EQ(settings->getDoubleValue("tempo"), 97.0);
    settings.reset();

    file.replaceWithText("<PROPERTIES><VALUE name=\"tempo\"");
    settings = morlane::SettingsFile::open(options, &setAside);
    ASSERT_TRUE(setAside.has_value());
    EXPECT_EQ(setAside->keptAs.loadFileAsString(), "<PROPERTIES><VALUE name=\"tempo\"");
    EXPECT_FALSE(settings->containsKey("tempo"));
    // The replacement must be usable as well as empty: 88 has to reach the original path once the
    // object is destroyed.
    settings->setValue("tempo", 88.0);
    settings.reset();
    EXPECT_TRUE(file.loadFileAsString().contains("88"));
}
} // namespace
