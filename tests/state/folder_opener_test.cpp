/*
 * Checks which folder is picked for a preset path and how its name travels to an external launcher
 * program. The first test feeds paths straight to the static chooser, then shows that having
 * nothing to display makes showPresetFolder return false. The second puts a shell script in the
 * launcher's place; the script records its arguments on disk, and the test waits for that record
 * and compares it with the folder name.
 */
#include "state/folder_opener.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using morlane::FolderOpener;

struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile("folder-opener");
};

bool waitForFile(const juce::File& file)
{
    // Polls for at most 250 x 20 ms, about 5 seconds, because the launcher may still be running
    // when showPresetFolder returns.
    for (int i = 0; i < 250 && !file.existsAsFile(); ++i)
        juce::Thread::sleep(20);
    return file.existsAsFile();
}

TEST(FolderOpener, ChoosesTheFolderOrItsParentOrNothing)
{
    TemporaryFolder temporary;
    const auto presets = temporary.folder.getChildFile("User");
    presets.createDirectory();
    const auto preset = presets.getChildFile("Bass.ml");
    preset.create();

    struct Case
    {
        juce::File presetPath, expected;
    };
    const Case cases[] = {
        {presets, presets},                                            // an existing folder is shown itself
        {preset, presets},                                             // a preset file shows its folder
        {presets.getChildFile("Gone.ml"), presets},                    // a missing file in an existing folder
        {temporary.folder.getChildFile("Gone/Gone.ml"), juce::File()}, // neither exists: nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOpener::folderToShow(c.presetPath), c.expected) << c.presetPath.getFullPathName();

    // The "true" command succeeds whatever it is given, so a false result here comes from the
    // missing folder and not from a failing launcher.
    FolderOpener opener(juce::StringArray{"true"});
    EXPECT_FALSE(opener.showPresetFolder(temporary.folder.getChildFile("Gone/Gone.ml")));
}

// A folder name made to break out of a shell command line reaches the launcher
// as one intact argument, and nothing in it is executed.
TEST(FolderOpener, PassesAHostileFolderNameIntactAndRunsNothing)
{
    TemporaryFolder temporary;
    const auto record = temporary.folder.getChildFile("arguments.txt");
    const auto launcher = temporary.folder.getChildFile("launcher");
    // Writes its argument count and each argument, NUL-terminated, to the record.
    launcher.replaceWithText("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '" + record.getFullPathName() + ".part'\nmv '" +
                                 record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                             false, false, "\n");
    launcher.setExecutePermission(true);

    const auto hostile = temporary.folder.getChildFile("x$(touch pwned)`touch pwned2`\"'; touch pwned3 #");
    ASSERT_TRUE(hostile.createDirectory());

    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    // The injected touch commands use relative names, so a shell started from here would leave its
    // files in the scratch folder, where the search below finds them.
    temporary.folder.setAsCurrentWorkingDirectory();
    {
        FolderOpener opener(juce::StringArray{launcher.getFullPathName()});
        EXPECT_TRUE(opener.showPresetFolder(hostile.getChildFile("Preset.ml")));
        // The script writes to a ".part" file and renames it at the end, so once the record exists
        // it is complete.
        ASSERT_TRUE(waitForFile(record));
    }
    previousDirectory.setAsCurrentWorkingDirectory();

    juce::MemoryBlock data;
    ASSERT_TRUE(record.loadFileAsData(data));
    juce::StringArray arguments;
    // Steps over each NUL: "1\0/tmp/x\0" yields the two strings "1" and "/tmp/x".
    for (const char* p = static_cast<const char*>(data.getData());
         p < static_cast<const char*>(data.getData()) + data.getSize(); p += std::strlen(p) + 1)
        arguments.add(juce::String::fromUTF8(p));
    ASSERT_EQ(arguments.size(), 2) << arguments.joinIntoString("|");
    EXPECT_EQ(arguments[0], "1");
    EXPECT_EQ(arguments[1], hostile.getFullPathName());

    const auto made = temporary.folder.findChildFiles(juce::File::findFilesAndDirectories, true, "pwned*");
    EXPECT_TRUE(made.isEmpty()) << made.getFirst().getFullPathName();
    EXPECT_FALSE(previousDirectory.getChildFile("pwned").exists());
}
} // namespace
