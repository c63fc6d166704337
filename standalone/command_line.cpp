#include "standalone/command_line.h"

#include "engine/identity.h"

namespace morlane
{
CommandLine CommandLine::parse(const juce::StringArray& arguments)
{
    CommandLine command;
    for (const auto& argument : arguments)
    {
        if (argument == "-h" || argument == "--help")
            return {Action::help, {}};
        if (argument == "--version")
            command.action = Action::version;
        else
            return {Action::mistake,
                    (argument.startsWith("-") ? "unknown option '" : "unexpected argument '") + argument + "'"};
    }
    return command;
}

juce::String CommandLine::usage()
{
    return "Usage: pulsane-v3 [--help | --version]\n"
           "\n"
           "Opens " +
           kProductName +
           ", the tempo-synchronised envelope sequencer, as an application:\n"
           "the plug-in's window under a transport (play/stop with the space bar,\n"
           "tempo, tap tempo, metre, bar and beat), processing the audio device's\n"
           "live input or an audio file (WAV, AIFF, FLAC, Ogg Vorbis, MP3) looped in time.\n"
           "Drop a file on the window or choose one from the source menu.\n"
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
