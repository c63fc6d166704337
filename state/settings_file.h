#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace morlane
{
// A settings file in the framework's XML properties layout, opened so that a
// damaged one never costs the user's next changes: a file that cannot be read
// is renamed aside (kept beside it for the user to look at) and the settings
// start from their defaults in a fresh file, which the next change writes.
class SettingsFile
{
public:
    // A damaged file and the name it was kept under (no file when it could
    // not be renamed, and was left where it was).
    struct SetAside
    {
        juce::File damaged;
        juce::File keptAs;
    };

    // Whether a file can be handed to the framework's reader: text that the
    // product's own document rules accept (the framework's XML reading cannot
    // be trusted with every file: invalid UTF-8 overruns its buffers, a stray
    // processing instruction hangs its parser), not in the framework's binary
    // settings format (which is never written here). A missing file is fine.
    static bool isSafeToRead(const juce::File& file);

    // Renames a damaged file to "<name>.damaged" beside it ("<name>.damaged-2"
    // and so on when that is taken); returns what it was renamed to, or no
    // file when it could not be renamed.
    static juce::File setAside(const juce::File& file);

    // Opens the settings file the options name, setting a damaged one aside
    // first; what was set aside, if anything, goes to *setAside. A damaged
    // file that cannot be renamed is left alone: the settings it returns then
    // start from their defaults and are never saved.
    static std::unique_ptr<juce::PropertiesFile> open(const juce::PropertiesFile::Options& options,
                                                      std::optional<SetAside>* setAside = nullptr);
};
} // namespace morlane
