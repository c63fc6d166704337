/*
 * Keeps numeric preferences in a per-user XML settings file. Reads and writes share the one
 * properties object that the constructor sets up; when the file is unusable, a write does nothing
 * and a read returns the caller's default.
 */
#include "toolkit/presets/preference_manager.h"

#include <cmath>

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
    // NaN and infinities are dropped before the file is touched, so the earlier value stays.
    if (!std::isfinite(value))
        return;

    auto* settings = properties.getUserSettings();
    if (settings == nullptr || !settings->isValidFile())
        return;

    settings->setValue(name, value);
    // Writes the change now, without waiting for the 3000 ms delay set in the constructor.
    settings->saveIfNeeded();
}

double PreferenceManager::getPreference(juce::String name, double defaultValue)
{
    auto* settings = properties.getUserSettings();
    if (settings == nullptr || !settings->isValidFile())
        return defaultValue;

    const double value = settings->getDoubleValue(name, defaultValue);
    return std::isfinite(value) ? value : 0.0;
}
} // namespace morlane
