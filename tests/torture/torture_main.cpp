#include "support/host/bundle_under_test.h"
#include "torture_run.h"
#include "window/window_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

// The host torture run: loads the VST3 bundle through the framework's VST3
// hosting, as a DAW does, and drives it as roughly as real hosts do for a
// while, checking every block.
//
//   pulsane_torture [--seed N] [--seconds S] [--editor] [bundle]
//
// Without --seed the seed is random; it is printed either way, so a failing
// run can be repeated exactly. --editor opens, uses and closes the editor
// under the display in DISPLAY (the test command provides one). Without a
// bundle the freshly built one is used.
int main(int argc, char** argv)
{
    torture::Options options;
    options.seed = std::random_device{}();
    options.bundle = host::bundleUnderTest();
    options.factoryPresets = juce::File(PULSANE_FACTORY_PRESETS);

    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--editor") == 0)
            options.editor = true;
        else if (argv[i][0] != '-')
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(argv[i]));
        else
        {
            std::fprintf(stderr, "usage: %s [--seed N] [--seconds S] [--editor] [bundle]\n", argv[0]);
            return 2;
        }
    }
    if (options.editor && std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "--editor needs a display (DISPLAY is not set)\n");
        return 2;
    }

    if (options.editor)
        window_test::prepareXlib();
    juce::ScopedJuceInitialiser_GUI framework;
    // Preferences and presets of the user running the tests stay untouched; the
    // window's preset buttons find the factory presets in the fresh home.
    const auto home = window_test::useThrowAwayHome();
    options.factoryPresets.copyDirectoryTo(home.getChildFile(".local/share/Morlane/Pulsane v3/Presets/Factory"));

    auto run = std::make_unique<torture::TortureRun>(options);
    const int result = window_test::runWithMessageLoop([&] { return run->run(); });
    run.reset();
    home.deleteRecursively();
    return result;
}
