/*
 * Opens a settings file in two stages: the raw bytes are checked first, then the framework parses
 * them and says whether it accepted the result. Failing either stage leads to the same fallback,
 * which renames the file and starts from defaults.
 */
#include "state/settings_file.h"

#include "engine/state_document.h"

namespace morlane
{
bool SettingsFile::isSafeToRead(const juce::File& file)
{
    if (!file.exists())
        return true;
    juce::MemoryBlock bytes;
    if (file.isDirectory() || !file.loadFileAsData(bytes))
        return false;
    // Under four bytes there is no magic to read, and 0 matches neither tag.
    const auto magic = bytes.getSize() >= 4 ? juce::ByteOrder::littleEndianInt(bytes.getData()) : 0u;
    const bool binary =
        magic == juce::ByteOrder::makeInt('P', 'R', 'O', 'P') || magic == juce::ByteOrder::makeInt('C', 'P', 'R', 'P');
    return !binary && StateDocument::isSafeToParse(bytes.getData(), bytes.getSize());
}

juce::File SettingsFile::setAside(const juce::File& file)
{
    auto keptAs = file.getSiblingFile(file.getFileName() + ".damaged");
    // Tries suffixes up to 999; if all are taken, the check below refuses the move, which would
    // replace an existing file.
    for (int number = 2; keptAs.exists() && number < 1000; ++number)
        keptAs = file.getSiblingFile(file.getFileName() + ".damaged-" + juce::String(number));
    return !keptAs.exists() && file.moveFileTo(keptAs) ? keptAs : juce::File();
}

std::unique_ptr<juce::PropertiesFile> SettingsFile::open(const juce::PropertiesFile::Options& options,
                                                         std::optional<SetAside>* setAside)
{
    const auto file = options.getDefaultFile();
    const auto fresh = [&]() -> std::unique_ptr<juce::PropertiesFile>
    {
        // The rename comes first because the PropertiesFile made below loads whatever lies at that
        // path.
        const auto keptAs = SettingsFile::setAside(file);
        if (setAside != nullptr)
            *setAside = SetAside{file, keptAs};
        if (keptAs != juce::File())
            return std::make_unique<juce::PropertiesFile>(options);
        // Left where it was: read nothing from it, and never write over it.
        auto unsaved = options;
        unsaved.doNotSave = true;
        return std::make_unique<juce::PropertiesFile>(juce::File(), unsaved);
    };

    if (!isSafeToRead(file))
        return fresh();
    auto settings = std::make_unique<juce::PropertiesFile>(options);
    // On this path *setAside keeps the value the caller gave it.
    if (settings->isValidFile())
        return settings;
    settings.reset();
    return fresh();
}
} // namespace morlane
