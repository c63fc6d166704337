#include "standalone/command_line.h"

#include <gtest/gtest.h>

namespace
{
using Action = morlane::CommandLine::Action;

TEST(StandaloneCommandLine, AnswersHelpAndVersionAndRefusesTheRest)
{
    const std::pair<juce::StringArray, Action> cases[] = {
        {{}, Action::run},
        {{"--help"}, Action::help},
        {{"-h"}, Action::help},
        {{"--version"}, Action::version},
        {{"--version", "--help"}, Action::help},
        {{"--verbose"}, Action::mistake},
        {{"song.wav"}, Action::mistake},
    };
    for (const auto& [arguments, action] : cases)
    {
        const auto parsed = morlane::CommandLine::parse(arguments);
        EXPECT_EQ(parsed.action, action) << arguments.joinIntoString(" ");
        EXPECT_EQ(parsed.mistake.isNotEmpty(), action == Action::mistake);
    }
    EXPECT_TRUE(morlane::CommandLine::parse({"--verbose"}).mistake.contains("--verbose"));
    EXPECT_TRUE(morlane::CommandLine::usage().startsWith("Usage: pulsane-v3"));
    EXPECT_EQ(morlane::CommandLine::version(), "Pulsane v3 3.0.1\n");
}
} // namespace
