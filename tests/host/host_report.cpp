/*
 * Inspects a VST3 bundle in two passes and writes the findings to standard output. The first pass
 * opens the module directly and reads its factory and class list. The second loads a plug-in
 * instance through the framework and prints its description, buses and parameters. A failure in
 * either pass ends the report with a line of text and the result 1.
 */
#include "host_report.h"

#include "support/host/bundle_under_test.h"
#include "support/host/vst3_module.h"

#include <iostream>

namespace host
{
namespace
{
juce::String layoutName(const juce::AudioChannelSet& set)
{
    return set.isDisabled() ? juce::String("disabled") : set.getDescription();
}
} // namespace

// Returns 0 after a full report and 1 as soon as a stage fails, so whatever was printed before the
// failure stays visible.
int printBundleReport(const juce::File& bundle)
{
    std::cout << "Bundle: " << bundle.getFullPathName() << "\n";
    // A VST3 bundle is a folder, so a plain file is refused here just like a path that does not
    // exist.
    if (!bundle.isDirectory())
    {
        std::cout << "not a VST3 bundle (no such folder)\n";
        return 1;
    }

    {
        // The inner scope destroys this module before the framework loads the same bundle below,
        // so the two passes do not overlap.
        Vst3Module module(bundle);
        if (module.factory() == nullptr)
        {
            std::cout << module.error() << "\n";
            return 1;
        }
        Steinberg::PFactoryInfo info;
        module.factory()->getFactoryInfo(&info);
        std::cout << "Factory: vendor \"" << info.vendor << "\", url \"" << info.url << "\", e-mail \"" << info.email
                  << "\", flags " << info.flags << "\n";
        for (const auto& c : module.classes())
            std::cout << "Class " << c.classID << ": \"" << c.category << "\" \"" << c.name << "\" sub \""
                      << c.subCategories << "\" vendor \"" << c.vendor << "\" version \"" << c.version << "\" sdk \""
                      << c.sdkVersion << "\" flags " << c.classFlags << " cardinality " << c.cardinality << "\n";
    }

    // loadInstance() takes no path, so the bundle reaches it through this shared setting, which
    // stays changed after the report.
    bundleUnderTest() = bundle;
    auto instance = loadInstance();
    if (instance == nullptr)
    {
        std::cout << "the framework's VST3 host could not create an instance\n";
        return 1;
    }
    const auto description = instance->getPluginDescription();
    std::cout << "Plug-in: \"" << description.name << "\" by \"" << description.manufacturerName << "\" version "
              << description.version << ", category \"" << description.category << "\"\n";
    std::cout << "Tail " << instance->getTailLengthSeconds() << " s, latency " << instance->getLatencySamples()
              << " samples, MIDI in " << (instance->acceptsMidi() ? "yes" : "no") << ", MIDI out "
              << (instance->producesMidi() ? "yes" : "no") << ", programs " << instance->getNumPrograms() << ", editor "
              << (instance->hasEditor() ? "yes" : "no") << "\n";
    std::cout << "Buses: " << layoutName(instance->getBusesLayout().getMainInputChannelSet()) << " in, "
              << layoutName(instance->getBusesLayout().getMainOutputChannelSet()) << " out\n";
    std::cout << "Parameters:\n";
    // Defaults are normalised values, so getText() turns them into what a user would read; 100
    // caps the text length.
    for (auto* parameter : instance->getParameters())
        std::cout << "  " << parameter->getParameterIndex() << " \"" << parameter->getName(100) << "\" default "
                  << parameter->getText(parameter->getDefaultValue(), 100) << ", steps " << parameter->getNumSteps()
                  << (parameter->isAutomatable() ? ", automatable" : "") << "\n";
    return 0;
}
} // namespace host
