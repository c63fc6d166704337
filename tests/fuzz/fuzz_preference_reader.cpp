// The preference store reading any settings file, and nothing else: whatever
// the file holds, every value read is a finite number (a file the store cannot
// read safely gives the defaults).
#include "engine/identity.h"
#include "fuzz_checks.h"
#include "state/preference_manager.h"

#include <juce_events/juce_events.h>

namespace
{
struct Home
{
    juce::ScopedJuceInitialiser_GUI framework;
    // In memory where the system has a memory file system: every input is written to the file.
    juce::File folder =
        (juce::File("/dev/shm").isDirectory() ? juce::File("/dev/shm")
                                              : juce::File::getSpecialLocation(juce::File::tempDirectory))
            .getChildFile("pulsane_fuzz_reader_home_" + juce::Uuid().toString());
    juce::File settings;

    Home()
    {
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        settings = morlane::PreferenceManager(morlane::kManufacturer, morlane::kProductName)
                       .properties.getStorageParameters()
                       .getDefaultFile();
        settings.getParentDirectory().createDirectory();
    }
};

Home& home()
{
    static Home* shared = new Home; // lives for the whole run
    return *shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_checks::require;
    auto& h = home();
    {
        juce::FileOutputStream out(h.settings);
        require(out.openedOk() && out.setPosition(0) && out.truncate().wasOk() && out.write(data, size),
                "the settings file is written");
    }

    {
        morlane::PreferenceManager preferences(morlane::kManufacturer, morlane::kProductName);
        require(std::isfinite(preferences.getPreference("EditorScale", 1.0)), "the scale read is finite");
        require(std::isfinite(preferences.getPreference("Other", -1.0)), "any value read is finite");
    }
    // A damaged file was kept aside; the next input starts without it.
    h.settings.getSiblingFile(h.settings.getFileName() + ".damaged").deleteFile();
    return 0;
}
