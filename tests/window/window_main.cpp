#include "support/host/bundle_under_test.h"
#include "window_harness.h"
#include "window_modes.h"

#include <gtest/gtest.h>

#include <cstring>

// Without arguments, or with GoogleTest's, runs the real-window tests against
// the freshly built bundle. The other modes serve the README and the CPU benchmark:
//   --screenshot <file.png>            the window at scale 1 with a drawn pattern
//   --measure-cpu <seconds> <scale>    CPU time of the hosting process without and with the window
// An optional last argument names another bundle.
int main(int argc, char** argv)
{
    // Before anything can read a preference or preset file.
    window_test::prepareXlib();
    const juce::File home = window_test::useThrowAwayHome();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        const bool tool = argc >= 2 && std::strncmp(argv[1], "--gtest", 7) != 0 && std::strncmp(argv[1], "--", 2) == 0;
        if (!tool)
            testing::InitGoogleTest(&argc, argv);

        result = window_test::runWithMessageLoop(
            [&]
            {
                if (!tool)
                    return RUN_ALL_TESTS();
                const juce::String mode(argv[1]);
                if (mode == "--screenshot" && argc >= 3)
                {
                    if (argc >= 4)
                        host::bundleUnderTest() = juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]);
                    return window_test::makeScreenshot(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
                }
                if (mode == "--measure-cpu" && argc >= 4)
                {
                    if (argc >= 5)
                        host::bundleUnderTest() = juce::File::getCurrentWorkingDirectory().getChildFile(argv[4]);
                    return window_test::measureCpu(juce::String(argv[2]).getDoubleValue(),
                                                   juce::String(argv[3]).getDoubleValue());
                }
                std::fprintf(stderr, "usage: %s [--screenshot file.png | --measure-cpu seconds scale] [bundle]\n",
                             argv[0]);
                return 2;
            });
    }
    home.deleteRecursively();
    return result;
}
