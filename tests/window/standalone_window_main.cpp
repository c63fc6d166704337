#include "standalone_under_test.h"
#include "window_harness.h"

#include <gtest/gtest.h>

#include <cstring>

// Without arguments, or with GoogleTest's, runs the Standalone's real-window
// tests. With --screenshot <file.png>, writes the README's picture of it.
int main(int argc, char** argv)
{
    window_test::prepareXlib();
    const juce::File home = window_test::useThrowAwayHome();
    const bool screenshot = argc >= 3 && std::strcmp(argv[1], "--screenshot") == 0;
    if (!screenshot)
        testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = window_test::runWithMessageLoop(
            [&]
            {
                if (screenshot)
                    return window_test::makeStandaloneScreenshot(
                        juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
                return RUN_ALL_TESTS();
            });
    }
    home.deleteRecursively();
    return result;
}
