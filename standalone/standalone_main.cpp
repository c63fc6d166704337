// The Standalone application's entry point: our own application on the
// framework's application class, and our own main, which answers --help and
// --version before the framework starts and hands the audio file named on the
// command line to the application.
#include "standalone/command_line.h"
#include "standalone/standalone_app.h"
#include "standalone/standalone_processor.h"

#include <iostream>

namespace
{
// The file the command line names, for the application made below.
juce::File fileToOpen;
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new morlane::StandaloneApp(morlane::createStandaloneProcessor, fileToOpen);
}

int main(int argc, char* argv[])
{
    const auto command = morlane::CommandLine::parse(juce::ArgumentList(argc, argv));
    switch (command.action)
    {
    case morlane::CommandLine::Action::help:
        std::cout << morlane::CommandLine::usage();
        return 0;
    case morlane::CommandLine::Action::version:
        std::cout << morlane::CommandLine::version();
        return 0;
    case morlane::CommandLine::Action::mistake:
        std::cerr << "pulsane-v3: " << command.mistake << "\n\n" << morlane::CommandLine::usage();
        return 2;
    case morlane::CommandLine::Action::run:
        break;
    }
    for (const auto& ignored : command.ignoredFiles)
        std::cerr << "pulsane-v3: opens one file at a time; '" << ignored << "' is not opened\n";

    fileToOpen = command.audioFile;
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
