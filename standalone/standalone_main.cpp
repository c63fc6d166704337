// The Standalone application's entry point: our own application on the
// framework's application class, and our own main, which answers --help and
// --version before the framework starts.
#include "plugin/shell/processor.h"
#include "standalone/command_line.h"
#include "standalone/standalone_app.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new morlane::StandaloneApp([]() -> std::unique_ptr<juce::AudioProcessor> {
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<MorlaneTemplateAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    });
}

int main(int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    const auto command = morlane::CommandLine::parse(arguments);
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

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
