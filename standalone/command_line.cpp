/*
 * Turns the program's arguments into a CommandLine value and builds the texts for help and
 * version. The parser reads from left to right and returns early on a request for help or an
 * unknown option, while a version request only marks the action and lets the scan go on.
 */
#include "standalone/command_line.h"

#include "engine/identity.h"

namespace morlane
{
CommandLine CommandLine::parse(const juce::ArgumentList& arguments)
{
    CommandLine command;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto argument = arguments[i];
        // The first help or unknown option decides: "--version --help" gives help, and "--bogus
        // --help" gives the mistake. Both results leave out any file found so far.
        if (argument.text == "--help" || argument.text == "-h")
            return {Action::help, {}, {}, {}};
        // No return here, so a bad option after --version is still reported as a mistake.
        if (argument.text == "--version")
            command.action = Action::version;
        else if (argument.isOption())
            return {Action::mistake, "unknown option '" + argument.text + "'", {}, {}};
        else if (command.audioFile == juce::File())
            command.audioFile = argument.resolveAsFile();
        else
            command.ignoredFiles.add(argument.text);
    }
    // With no arguments this is still the default: Action::run and an empty file.
    return command;
}

juce::String CommandLine::usage()
{
    return "Usage: pulsane-v3 [--help | --version] [AUDIO-FILE]\n"
           "\n"
           "Opens " +
           kProductName +
           ", the tempo-synchronised envelope sequencer, as an application:\n"
           "the plug-in's window under a transport (play/stop with the space bar,\n"
           "tempo, tap tempo, metre, bar and beat), processing the audio device's\n"
           "live input or an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) looped in time.\n"
           "AUDIO-FILE becomes the looped source; or drop a file on the window, or\n"
           "choose one from the source menu. The audio device may be ALSA or JACK\n"
           "(chosen in the audio settings), whose transport it can follow.\n"
           "\n"
           "Settings (tempo, source, file, audio device, the patterns) are kept in\n"
           "~/" +
           kManufacturer + "/" + kProductName +
           "/Standalone.settings.\n"
           "\n"
           "Options:\n"
           "  -h, --help    show this text and exit\n"
           "  --version     show the version and exit\n";
}

juce::String CommandLine::version()
{
    return kProductName + " " + kProductVersion + "\n";
}
} // namespace morlane
