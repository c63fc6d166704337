#pragma once

#include "hosted_plugin.h"
#include "support/host/bundle_under_test.h"
#include "window_layout.h"

#include <gtest/gtest.h>

#include <cstdio>

// The fixture of the real-window tests on the built bundle.
namespace window_test
{
inline juce::File settingsFile()
{
    return juce::File("~/Morlane/Pulsane v3/Pulsane v3.settings");
}

// One instance of the built bundle with audio playing, per test, and a window
// at scale 1 (no preference stored).
class RealWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile().getParentDirectory().deleteRecursively();
        juce::String error;
        plugin = HostedPlugin::load(host::bundleUnderTest(), error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
    }

    void TearDown() override
    {
        // The last screenshot of a failed test is kept beside the test program.
        if (HasFailure() && shot.isValid())
        {
            const auto* info = testing::UnitTest::GetInstance()->current_test_info();
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String("window-failure-") +
                                                                                    info->name() + ".png");
            juce::FileOutputStream stream(file);
            if (stream.openedOk())
            {
                stream.setPosition(0);
                stream.truncate();
                juce::PNGImageFormat().writeImageToStream(shot, stream);
                std::printf("last screenshot: %s\n", file.getFullPathName().toRawUTF8());
            }
        }
        plugin.reset();
    }

    // Opens the window and waits until the X server shows it painted at its size.
    unsigned long open(HostedPlugin& host, juce::Point<int> topLeft = {40, 40})
    {
        const auto id = host.openWindow(topLeft);
        EXPECT_NE(id, 0ul);
        EXPECT_TRUE(waitForSize(host, id, host.windowSize())) << "the window never showed its background";
        return id;
    }
    unsigned long open() { return open(*plugin); }

    bool waitForSize(HostedPlugin& host, unsigned long id, juce::Rectangle<int> size)
    {
        return waitUntil(
            [&]
            {
                shot = screenshot(id);
                return shot.isValid() && shot.getBounds() == size && host.windowSize() == size && painted(shot);
            });
    }

    // Whether a screenshot shows the window painted (its background, whatever its size).
    static bool painted(const juce::Image& image)
    {
        return countPixels(image, image.getBounds(), layout::background) > image.getWidth() * image.getHeight() / 4;
    }

    // Takes screenshots until the condition on one holds (the timer repaints within 16 ms).
    bool waitForPicture(unsigned long id, const std::function<bool(const juce::Image&)>& condition)
    {
        return waitUntil(
            [&]
            {
                shot = screenshot(id);
                return shot.isValid() && condition(shot);
            });
    }

    std::unique_ptr<HostedPlugin> plugin;
    juce::Image shot;
};

} // namespace window_test
