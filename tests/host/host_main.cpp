#include "bundle_under_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace host
{
juce::File& bundleUnderTest()
{
    static juce::File bundle =
        juce::File(PULSANE_BUILT_VST3_MODULE).getParentDirectory().getParentDirectory().getParentDirectory();
    return bundle;
}
} // namespace host

// Without arguments, or with GoogleTest's, runs the host tests against the
// freshly built bundle. With a bundle path, prints what a host sees of it.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc == 2 && std::strncmp(argv[1], "--gtest", 7) != 0)
    {
        const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));
        return host::printBundleReport(bundle);
    }

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
