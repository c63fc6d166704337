// Runs a plug-in bundle over a WAV file through the framework's own hosting,
// as a DAW does: VST3 from its bundle folder, LV2 by URI from a search folder.
// The transport is stopped (no play head), the blocks 512 samples long.
//
//   pulsane_plugin_runner vst3 BUNDLE IN.wav OUT.wav [options]
//   pulsane_plugin_runner lv2 FOLDER URI IN.wav OUT.wav [options]
// Options:
//   --state FILE      hand the plug-in this state chunk (through the format's
//                     own state mechanism)
//   --set NAME=VALUE  set the parameter named NAME to the normalised VALUE, as
//                     the host's automation does
//   --pause FILE      halfway through, create FILE and wait until it is removed
//   --state-out FILE  after the run, write the plug-in's state chunk (taken from
//                     the format's own state) to FILE
//   --no-display      fail (exit 3) if the display library was loaded

#include "support/host/bundle_under_test.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace
{
constexpr int kBlockSize = 512;

int fail(const juce::String& message)
{
    std::cerr << "plugin runner: " << message << std::endl;
    return 1;
}

// Puts a raw state chunk into the host-side state document of the format.
bool injectState(juce::AudioPluginInstance& instance, bool isVst3, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    if (isVst3)
    {
        // A state document with the component's data as base64 text.
        auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        if (xml == nullptr || xml->getChildByName("IComponent") == nullptr)
            return false;
        auto* component = xml->getChildByName("IComponent");
        component->deleteAllTextElements();
        component->addTextElement(chunk.toBase64Encoding());
        juce::MemoryBlock replaced;
        juce::AudioProcessor::copyXmlToBinary(*xml, replaced);
        instance.setStateInformation(replaced.getData(), static_cast<int>(replaced.getSize()));
        return true;
    }
    // A Turtle description whose state string property holds base64 text.
    juce::String turtle = hostState.toString();
    const int key = turtle.indexOf("StateString>");
    const int open = key < 0 ? -1 : turtle.indexOfChar(key, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    if (close < 0)
        return false;
    turtle = turtle.substring(0, open + 1) + chunk.toBase64Encoding() + turtle.substring(close);
    instance.setStateInformation(turtle.toRawUTF8(), static_cast<int>(turtle.getNumBytesAsUTF8()));
    return true;
}
// Takes the raw state chunk out of the host-side state document of the format.
bool extractState(juce::AudioPluginInstance& instance, bool isVst3, juce::MemoryBlock& chunk)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    if (isVst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
        auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
        return component != nullptr && chunk.fromBase64Encoding(component->getAllSubText());
    }
    const juce::String turtle = hostState.toString();
    const int key = turtle.indexOf("StateString>");
    const int open = key < 0 ? -1 : turtle.indexOfChar(key, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar(open + 1, '"');
    return close >= 0 && chunk.fromBase64Encoding(turtle.substring(open + 1, close));
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    if (args.size() < 4)
        return fail("usage: vst3 BUNDLE IN OUT | lv2 FOLDER URI IN OUT [--state FILE] [--set NAME=VALUE]...");

    const bool isVst3 = args[0] == "vst3";
    const int first = isVst3 ? 2 : 3;
    const juce::File inFile(args[first]), outFile(args[first + 1]);

    std::unique_ptr<juce::AudioPluginFormat> format;
    if (isVst3)
        format = std::make_unique<juce::VST3PluginFormat>();
    else
        format = std::make_unique<juce::LV2PluginFormat>();
    if (!isVst3)
        format->searchPathsForPlugins(juce::FileSearchPath(args[1]), true, false);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(inFile));
    if (reader == nullptr)
        return fail("cannot read " + inFile.getFullPathName());
    const double sampleRate = reader->sampleRate;
    const int channels = static_cast<int>(reader->numChannels);
    juce::AudioBuffer<float> audio(channels, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);

    juce::String error;
    auto instance = host::createInstance(*format, isVst3 ? args[1] : args[2], sampleRate, kBlockSize, error);
    if (instance == nullptr)
        return fail("cannot create an instance: " + error);

    // The main buses as the file's channels; a sidechain as the plug-in has it (off until asked for).
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = instance->getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return fail("the plug-in has no main buses");
    layout.inputBuses.getReference(0) = set;
    layout.outputBuses.getReference(0) = set;
    if (!instance->setBusesLayout(layout))
        return fail("the plug-in refuses " + set.getDescription());

    // Parameters are set once the plug-in is prepared: the framework's LV2 hosting makes
    // a new instance in prepareToPlay, whose restored port values would replace earlier ones.
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> sets;
    juce::String pausePath, stateOutPath;
    bool checkNoDisplay = false;
    for (int i = first + 2; i < args.size(); ++i)
    {
        if (args[i] == "--state" && i + 1 < args.size())
        {
            juce::MemoryBlock chunk;
            if (!juce::File(args[++i]).loadFileAsData(chunk) || !injectState(*instance, isVst3, chunk))
                return fail("cannot hand over the state " + args[i]);
        }
        else if (args[i] == "--set" && i + 1 < args.size())
        {
            const juce::String name = args[++i].upToFirstOccurrenceOf("=", false, false);
            const float value = args[i].fromFirstOccurrenceOf("=", false, false).getFloatValue();
            juce::AudioProcessorParameter* found = nullptr;
            for (auto* parameter : instance->getParameters())
                if (parameter->getName(100) == name)
                    found = parameter;
            if (found == nullptr)
                return fail("no parameter named " + name);
            sets.emplace_back(found, value);
        }
        else if (args[i] == "--pause" && i + 1 < args.size())
        {
            pausePath = args[++i];
        }
        else if (args[i] == "--state-out" && i + 1 < args.size())
        {
            stateOutPath = args[++i];
        }
        else if (args[i] == "--no-display")
        {
            checkNoDisplay = true;
        }
        else
        {
            return fail("unknown option " + args[i]);
        }
    }

    instance->setNonRealtime(true);
    instance->prepareToPlay(sampleRate, kBlockSize);
    for (const auto& [parameter, value] : sets)
        parameter->setValueNotifyingHost(value);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += kBlockSize)
    {
        if (pausePath.isNotEmpty() && start >= audio.getNumSamples() / 2)
        {
            const juce::File pause(pausePath);
            pause.create();
            while (pause.exists())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pausePath.clear();
            // Time for anything that watched a display to notice it went away.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const int count = std::min(kBlockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block(audio.getArrayOfWritePointers(), channels, start, count);
        midi.clear();
        instance->processBlock(block, midi);
    }
    // Before the plug-in is unloaded: the framework unloads the display library at its end.
    if (checkNoDisplay && dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD) != nullptr)
        return 3;
    instance->releaseResources();
    if (stateOutPath.isNotEmpty())
    {
        juce::MemoryBlock chunk;
        if (!extractState(*instance, isVst3, chunk) ||
            !juce::File(stateOutPath).replaceWithData(chunk.getData(), chunk.getSize()))
            return fail("cannot write the state to " + stateOutPath);
    }
    instance.reset();

    outFile.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(outFile);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), 32, {}, 0));
    if (writer == nullptr)
        return fail("cannot write " + outFile.getFullPathName());
    stream.release();
    return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()) ? 0 : 1;
}
