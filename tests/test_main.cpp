#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

// The framework (message manager, desktop, fonts) is set up once for the whole
// run, on the thread that runs the tests, which therefore is the message thread.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
