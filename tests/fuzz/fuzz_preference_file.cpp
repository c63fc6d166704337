// The preference store reading any settings file: the scale read is a finite
// number, the next write is always saved, and an unreadable file is kept aside
// unchanged.
#include "fuzz_checks.h"
#include "state/preference_manager.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct Home
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("pulsane_fuzz_home_" + juce::Uuid().toString());

    Home()
    {
        folder.getChildFile("Morlane/Pulsane v3").createDirectory();
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        // The run's home goes when the run ends (the instance itself lives on to the end).
        path() = folder.getFullPathName().toStdString();
        std::atexit([] { std::filesystem::remove_all(path()); });
    }

    static std::string& path()
    {
        static std::string p;
        return p;
    }
};

Home& home()
{
    static Home* shared = new Home;
    return *shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_checks::require;
    auto& h = home();
    const auto file = h.folder.getChildFile("Morlane/Pulsane v3/Pulsane v3.settings");
    const auto kept = file.getSiblingFile("Pulsane v3.settings.damaged");
    kept.deleteFile();
    file.replaceWithData(data, size);

    bool setAside = false;
    {
        morlane::PreferenceManager preferences("Morlane", "Pulsane v3");
        require(std::isfinite(preferences.getPreference("EditorScale", 1.0)), "the scale read is finite");
        preferences.setPreference("EditorScale", 1.25);
        require(preferences.getPreference("EditorScale", 1.0) == 1.25, "a write is taken");
        const auto notice = preferences.takeDamagedFileNotice();
        setAside = notice.has_value();
        require(!setAside || notice->keptAs == kept, "a damaged file is kept under its .damaged name");
    }
    if (setAside)
    {
        juce::MemoryBlock aside;
        kept.loadFileAsData(aside);
        require(aside.getSize() == size && (size == 0 || std::memcmp(aside.getData(), data, size) == 0),
                "an unreadable file is kept aside unchanged");
    }
    morlane::PreferenceManager later("Morlane", "Pulsane v3");
    require(later.getPreference("EditorScale", 1.0) == 1.25, "the write was saved");
    return 0;
}
