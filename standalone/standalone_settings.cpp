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
    o.millisecondsBeforeSaving = 1000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

std::unique_ptr<juce::PropertiesFile> open()
{
    auto settings = std::make_unique<juce::PropertiesFile>(options());
    if (settings->isValidFile())
        return settings;
    // Damaged: read nothing from it, and never write over it.
    auto o = options();
    o.doNotSave = true;
    return std::make_unique<juce::PropertiesFile>(juce::File(), o);
}
} // namespace morlane::StandaloneSettings
