#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// The Standalone application's command line: it takes no arguments beyond
// these options, which it answers without opening a window.
struct CommandLine
{
    enum class Action
    {
        run,
        help,
        version,
        mistake
    };

    Action action = Action::run;
    juce::String mistake; // what was wrong, for Action::mistake

    // The arguments after the program's name.
    static CommandLine parse(const juce::StringArray& arguments);
    static juce::String usage();
    static juce::String version();
};
} // namespace morlane
