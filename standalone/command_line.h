#pragma once

#include <juce_core/juce_core.h>

namespace morlane
{
// The Standalone application's command line: --help and --version, answered
// without opening a window, and the audio file to loop (what the desktop hands
// over when a file is opened with the application). Anything else is a mistake.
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
    // The file to loop (the first one given), resolved against the working folder.
    juce::File audioFile;
    // Files given after the first, which are not opened.
    juce::StringArray ignoredFiles;

    // The framework's argument list (the program's name apart).
    static CommandLine parse(const juce::ArgumentList& arguments);
    static juce::String usage();
    static juce::String version();
};
} // namespace morlane
