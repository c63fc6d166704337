#include "state/preference_manager.h"

#include "engine/number_text.h"
#include "engine/state_document.h"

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
    return std::isfinite(value) ? value : 0.0;
}
} // namespace morlane

namespace morlane
{
juce::PropertiesFile* PreferenceManager::userSettings()
{
    // Before the framework reads a text settings file it is checked: the
    // framework's XML reading cannot be trusted with every file (invalid UTF-8
    // overruns its buffers, a stray processing instruction hangs its parser).
    // Such a file counts as unreadable, like one that does not parse, and so
    // does one in the framework's binary settings format, which this store
    // never writes (its strings reach the same XML reading when saved).
    if (!fileChecked)
    {
        fileChecked = true;
        const auto file = properties.getStorageParameters().getDefaultFile();
        if (file.existsAsFile())
        {
            juce::MemoryBlock bytes;
            const bool read = file.loadFileAsData(bytes);
            const auto magic = bytes.getSize() >= 4 ? juce::ByteOrder::littleEndianInt(bytes.getData()) : 0u;
            const bool binary = magic == juce::ByteOrder::makeInt('P', 'R', 'O', 'P') ||
                                magic == juce::ByteOrder::makeInt('C', 'P', 'R', 'P');
            fileUnreadable = !read || binary || !StateDocument::isSafeToParse(bytes.getData(), bytes.getSize());
        }
    }
    return fileUnreadable ? nullptr : properties.getUserSettings();
}
} // namespace morlane
