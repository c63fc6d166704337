#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The VST3 bundle the host tests load: the freshly built one, or the one named
// on the command line.
namespace host
{
juce::File& bundleUnderTest();

// A plug-in instance created through the framework's VST3 hosting, as a DAW does.
std::unique_ptr<juce::AudioPluginInstance> loadInstance(double sampleRate = 48000.0, int blockSize = 512);

// Prints what a host sees of the bundle: factory, classes, parameters, buses.
int printBundleReport(const juce::File& bundle);
} // namespace host
