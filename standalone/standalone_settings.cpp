/*
 * Sets where the Standalone's settings file lives and how it is written, and opens it through
 * SettingsFile.
 */
#include "standalone/standalone_settings.h"

#include "engine/identity.h"

namespace morlane::StandaloneSettings
{
juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Standalone";
    o.filenameSuffix = ".settings";
    o.folderName = kManufacturer + "/" + kProductName + "/";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    // Each change restarts this one-second timer, so a burst of changes ends in a single write to
    // disk.
    o.millisecondsBeforeSaving = 1000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

std::unique_ptr<juce::PropertiesFile> open(std::optional<SettingsFile::SetAside>* setAside)
{
    return SettingsFile::open(options(), setAside);
}
} // namespace morlane::StandaloneSettings
