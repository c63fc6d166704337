/*
 * Locates the plug-in bundle and creates hosted instances from it. loadInstance hands the current
 * bundleUnderTest to loadVst3, which supplies the VST3 format to createInstance, where scanning
 * and creation happen.
 */
#include "support/host/bundle_under_test.h"

namespace host
{
// The three parent steps climb from the binary over x86_64-linux and Contents to the bundle. The
// static is returned by reference, so an assignment holds for later calls.
juce::File& bundleUnderTest()
{
    // PULSANE_BUILT_VST3_MODULE is the module binary inside the freshly built bundle.
    static juce::File bundle =
        juce::File(PULSANE_BUILT_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    return bundle;
}

juce::File moduleBinaryOf(const juce::File& bundle)
{
    // For Foo.vst3 this gives Foo.vst3/Contents/x86_64-linux/Foo.so.
    return bundle.getChildFile("Contents/x86_64-linux").getChildFile(bundle.getFileNameWithoutExtension() + ".so");
}

std::unique_ptr<juce::AudioPluginInstance> createInstance(juce::AudioPluginFormat& format,
                                                          const juce::String& fileOrIdentifier, double sampleRate,
                                                          int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, fileOrIdentifier);
    if (descriptions.isEmpty())
    {
        error = "no plug-in in " + fileOrIdentifier;
        return nullptr;
    }
    return format.createInstanceFromDescription(*descriptions[0], sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle, double sampleRate, int blockSize,
                                                    juce::String& error)
{
    juce::VST3PluginFormat format;
    return createInstance(format, bundle.getFullPathName(), sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance(double sampleRate, int blockSize)
{
    // The reason for a failure is dropped here; call loadVst3 directly to get it.
    juce::String error;
    return loadVst3(bundleUnderTest(), sampleRate, blockSize, error);
}
} // namespace host
