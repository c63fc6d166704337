/*
 * Keeps named numbers in a per-user JUCE settings file. Reads and writes both get the file through
 * userSettings, whose first call checks it and tries to rename a bad one aside. What that check
 * found waits in damagedFile until takeDamagedFileNotice hands it over.
 */
#include "state/preference_manager.h"

#include "engine/number_text.h"

#include <cmath>
#include <utility>

namespace morlane
{
PreferenceManager::PreferenceManager(const juce::String& maker, const juce::String& product)
    : makerName(maker), productName(product)
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = ".settings";
    options.folderName = makerName + "/" + productName + "/";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    properties.setStorageParameters(options);
}

void PreferenceManager::setPreference(juce::String name, double value)
{
    if (!std::isfinite(value))
        return;

    auto* settings = userSettings();
    if (settings == nullptr || !settings->isValidFile())
        return;

    settings->setValue(name, value);
    settings->saveIfNeeded();
}

double PreferenceManager::getPreference(juce::String name, double defaultValue)
{
    auto* settings = userSettings();
    if (settings == nullptr || !settings->isValidFile())
        return defaultValue;

    const double value = settings->containsKey(name) ? readNumber(settings->getValue(name)) : defaultValue;
    // A non-finite result becomes 0 whichever way it came, so a NaN default for an absent key also
    // returns 0.
    return std::isfinite(value) ? value : 0.0;
}
} // namespace morlane

namespace morlane
{
juce::PropertiesFile* PreferenceManager::userSettings()
{
    // Before the framework reads the file it is checked (SettingsFile), and a
    // file that fails the check, or that the framework then cannot read, is
    // renamed aside so that the store starts afresh.
    if (!fileChecked)
    {
        // Set before the check, so the check runs once per manager whatever its outcome.
        fileChecked = true;
        const auto file = properties.getStorageParameters().getDefaultFile();
        const auto setAside = [&]
        {
            // Drops the loaded file object, so the final getUserSettings call opens a new one
            // instead of returning the one that failed.
            properties.closeFiles();
            damagedFile = SettingsFile::SetAside{file, SettingsFile::setAside(file)};
            // An empty keptAs means the rename failed; from then on userSettings returns null.
            fileUnreadable = damagedFile->keptAs == juce::File();
        };
        if (!SettingsFile::isSafeToRead(file))
            setAside();
        else if (auto* settings = properties.getUserSettings(); settings != nullptr && !settings->isValidFile())
            setAside();
    }
    return fileUnreadable ? nullptr : properties.getUserSettings();
}

std::optional<SettingsFile::SetAside> PreferenceManager::takeDamagedFileNotice()
{
    // Called for its check, so a damaged file is noticed even before any preference is used.
    userSettings();
    return std::exchange(damagedFile, std::nullopt);
}
} // namespace morlane
