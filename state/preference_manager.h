#pragma once

#include "state/settings_file.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace morlane
{
// The per-user settings that outlive a project, kept in
// "~/<maker>/<product>/<product>.settings". The file is opened on first use and
// every write is saved at once. A file that exists but cannot be read is
// renamed aside ("<product>.settings.damaged"): reads then give the caller's
// default and the next write starts a fresh file. Should the rename fail, the
// file is left alone and writes are dropped.
class PreferenceManager
{
public:
    PreferenceManager(const juce::String& maker, const juce::String& product);

    // Stores a number under a key and writes the file. Values that are not
    // finite numbers are not stored.
    void setPreference(juce::String name, double value);

    // The number stored under a key, or the default when the key is absent or
    // the file unreadable. Text that is not a finite number reads as 0.
    double getPreference(juce::String name, double defaultValue);

    // The damaged settings file found when the file was opened, if any: told
    // once, to the first caller (the window, which tells the user).
    std::optional<SettingsFile::SetAside> takeDamagedFileNotice();

    juce::String makerName;
    juce::String productName;
    juce::ApplicationProperties properties;

private:
    // The user settings, or nothing when the file cannot be read safely.
    juce::PropertiesFile* userSettings();

    bool fileChecked = false;
    bool fileUnreadable = false;
    std::optional<SettingsFile::SetAside> damagedFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PreferenceManager)
};
} // namespace morlane
