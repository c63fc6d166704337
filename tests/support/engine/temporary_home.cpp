/*
 * Makes uniquely named temporary folders and points HOME at one for an object's lifetime, saving
 * the old value for the destructor to put back.
 */
#include "support/engine/temporary_home.h"

#include <cstdlib>
#include <string>

namespace testing_support
{
juce::File makeUniqueFolder(const juce::String& prefix)
{
    std::string pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile(prefix + "-XXXXXX")
                              .getFullPathName()
                              .toStdString();
    // mkdtemp overwrites the six X characters in place, so pattern holds the real path afterwards;
    // on failure the result is an empty File.
    return mkdtemp(pattern.data()) != nullptr ? juce::File(juce::String(pattern)) : juce::File();
}

TemporaryHome::TemporaryHome(const juce::String& prefix) : folder(makeUniqueFolder(prefix))
{
    if (const char* home = std::getenv("HOME"))
    {
        previous = home;
        hadHome = true;
    }
    setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    // An unset HOME is removed again, not left as an empty string.
    if (hadHome)
        setenv("HOME", previous.toRawUTF8(), 1);
    else
        unsetenv("HOME");
    folder.deleteRecursively();
}

juce::File TemporaryHome::settingsFile() const
{
    return folder.getChildFile("Morlane/Pulsane v3/Pulsane v3.settings");
}
} // namespace testing_support
