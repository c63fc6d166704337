#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The built plug-in as hosts meet it: the bundle under test, loaded through the
// framework's plug-in hosting as a DAW loads it. Hosted tests link no product
// code; they see the plug-in only through its bundles.
namespace host
{
// The VST3 bundle the hosted tests load: the freshly built one, unless a
// command line names another (assign it here).
juce::File& bundleUnderTest();

// The module binary inside a VST3 bundle: Contents/x86_64-linux/<bundle name>.so.
juce::File moduleBinaryOf(const juce::File& bundle);

// An instance of the first plug-in the format finds in fileOrIdentifier,
// created as a DAW creates one; nothing when there is none or its creation
// fails, with the reason in error.
std::unique_ptr<juce::AudioPluginInstance> createInstance(juce::AudioPluginFormat& format,
                                                          const juce::String& fileOrIdentifier, double sampleRate,
                                                          int blockSize, juce::String& error);

// An instance of a VST3 bundle through the framework's VST3 hosting.
std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle, double sampleRate, int blockSize,
                                                    juce::String& error);

// An instance of the bundle under test; nothing when it cannot be made.
std::unique_ptr<juce::AudioPluginInstance> loadInstance(double sampleRate = 48000.0, int blockSize = 512);
} // namespace host
