#include "window_harness.h"

#include <gtest/gtest.h>

// The processor and its editor in this process, in a minimal host window,
// with the tests on their own thread while this one dispatches messages.
int main(int argc, char** argv)
{
    window_test::prepareXlib();
    const juce::File home = window_test::useThrowAwayHome();
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = window_test::runWithMessageLoop([] { return RUN_ALL_TESTS(); });
    }
    home.deleteRecursively();
    return result;
}
