/*
 * Checks how command line arguments become an action, an error text and the files to open. Both
 * tests parse through one helper, so a case lists just what follows the program name. The first
 * walks a table of argument lists, then compares the fixed texts; the second compares paths.
 */
#include "standalone/command_line.h"

#include <gtest/gtest.h>

namespace
{
using Action = morlane::CommandLine::Action;

morlane::CommandLine parse(const juce::StringArray& arguments)
{
    return morlane::CommandLine::parse(juce::ArgumentList("pulsane-v3", arguments));
}

TEST(StandaloneCommandLine, AnswersHelpAndVersionTakesAFileAndRefusesUnknownOptions)
{
    // Help wins over version even when it comes second, and an unknown option is a mistake even
    // after a valid file name.
    const std::pair<juce::StringArray, Action> cases[] = {
        {{}, Action::run},
        {{"--help"}, Action::help},
        {{"-h"}, Action::help},
        {{"--version"}, Action::version},
        {{"--version", "--help"}, Action::help},
        {{"loop.wav", "--help"}, Action::help},
        {{"--verbose"}, Action::mistake},
        {{"loop.wav", "-x"}, Action::mistake},
        {{"loop.wav"}, Action::run},
        {{"loop.wav", "other.flac"}, Action::run},
    };
    for (const auto& [arguments, action] : cases)
    {
        const auto parsed = parse(arguments);
        EXPECT_EQ(parsed.action, action) << arguments.joinIntoString(" ");
        // Holds both ways: a mistake must carry a text, and any other action must leave it empty.
        EXPECT_EQ(parsed.mistake.isNotEmpty(), action == Action::mistake);
    }
    EXPECT_EQ(parse({"--verbose"}).mistake, "unknown option '--verbose'");
    EXPECT_TRUE(morlane::CommandLine::usage().startsWith("Usage: pulsane-v3"));
    EXPECT_EQ(morlane::CommandLine::version(), "Pulsane v3 3.0.1\n");
}

// The desktop hands over absolute paths; a path typed in a terminal is taken
// from the working folder. Only the first file is opened; the others are named
// so the application can say so.
TEST(StandaloneCommandLine, TheFirstFileIsTheLoopResolvedFromTheWorkingFolder)
{
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto relative = parse({"drums/loop 1.wav"});
    EXPECT_EQ(relative.audioFile, here.getChildFile("drums/loop 1.wav"));
    EXPECT_TRUE(relative.ignoredFiles.isEmpty());

    const auto several = parse({"/music/a.wav", "b.ogg", "c.mp3"});
    EXPECT_EQ(several.audioFile, juce::File("/music/a.wav"));
    // Ignored names stay as typed: "b.ogg" is not resolved against the working folder.
    EXPECT_EQ(several.ignoredFiles, juce::StringArray({"b.ogg", "c.mp3"}));

    // Without arguments the file is a default-constructed one, not the working folder itself.
    EXPECT_EQ(parse({}).audioFile, juce::File());
}
} // namespace
