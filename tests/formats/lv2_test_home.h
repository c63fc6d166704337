#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace formats
{
// A test of the built LV2 bundle in hosts started as child programs. A private HOME keeps
// bundles installed for the user out of the hosts' view; the LV2 standard's own vocabulary
// bundles tell the tools what the plug-in's classes mean.
class Lv2TestHome : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.createDirectory()); }
    void TearDown() override { home.deleteRecursively(); }

    std::map<std::string, std::string> environment() const
    {
        return {{"HOME", home.getFullPathName().toStdString()}, {"LV2_PATH", folder() + ":/usr/lib/lv2"}};
    }
    static juce::File bundle() { return juce::File{PULSANE_BUILT_LV2_BUNDLE}; }
    static std::string folder() { return bundle().getParentDirectory().getFullPathName().toStdString(); }
    std::string path(const char* name) const { return home.getChildFile(name).getFullPathName().toStdString(); }

    juce::File home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pulsane-lv2-test-" + juce::Uuid().toString());
};
} // namespace formats
