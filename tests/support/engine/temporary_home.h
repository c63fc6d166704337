#pragma once

#include <juce_core/juce_core.h>

// Throw-away folders for tests. Tests run in parallel processes, so every
// folder is made and claimed in one step and never shared.
namespace testing_support
{
// A new, empty folder in the temporary directory whose name starts with prefix.
juce::File makeUniqueFolder(const juce::String& prefix);

// Points HOME at a new empty folder for its lifetime (the framework resolves
// "~" and the settings file from HOME whenever it opens a file), then restores
// HOME and deletes the folder.
struct TemporaryHome
{
    explicit TemporaryHome(const juce::String& prefix = "pulsane_home");
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    // The preference store's file inside this home.
    juce::File settingsFile() const;

    const juce::File folder;

private:
    juce::String previous;
    bool hadHome = false;
};
} // namespace testing_support
