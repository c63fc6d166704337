#include "host_report.h"
#include "session_fixtures.h"
#include "support/host/bundle_under_test.h"
#include "vst3_answers.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>

// Without arguments, or with GoogleTest's, runs the host tests against the
// freshly built bundle; with --bundle PATH first, against that bundle (an
// installed or packaged one). With a bundle path alone, prints what a host
// sees of it. With --answers PATH, prints every answer of the bundle's module
// as the answers fixture holds them; with --make-session-fixtures PATH FOLDER,
// saves the bundle's session fixtures there, and with --make-new-session-fixture
// PATH FOLDER the session of this release (tests/host/fixtures/README.md).
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;

    if (argc >= 3 && std::strcmp(argv[1], "--bundle") == 0)
    {
        host::bundleUnderTest() = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[2]));
        for (int i = 3; i <= argc; ++i)
            argv[i - 2] = argv[i];
        argc -= 2;
    }

    if (argc == 3 && std::strcmp(argv[1], "--answers") == 0)
    {
        const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[2]));
        std::cout << host::describeVst3Answers(bundle);
        return 0;
    }

    if (argc == 4 && std::strcmp(argv[1], "--make-session-fixtures") == 0)
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        return host::makeSessionFixtures(here.getChildFile(juce::String(argv[2])),
                                         here.getChildFile(juce::String(argv[3])));
    }

    if (argc == 4 && std::strcmp(argv[1], "--make-new-session-fixture") == 0)
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        return host::makeNewSessionFixture(here.getChildFile(juce::String(argv[2])),
                                           here.getChildFile(juce::String(argv[3])));
    }

    if (argc == 2 && std::strncmp(argv[1], "--gtest", 7) != 0)
    {
        const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[1]));
        return host::printBundleReport(bundle);
    }

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
