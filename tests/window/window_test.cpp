#include "hosted_plugin.h"
#include "window_layout.h"

#include <gtest/gtest.h>

namespace
{
using namespace window_test;

// One instance of the built bundle with audio playing, per test.
class RealWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        juce::String error;
        plugin = HostedPlugin::load(bundleUnderTest(), error);
        ASSERT_NE(plugin, nullptr) << error.toStdString();
    }

    void TearDown() override { plugin.reset(); }

    // Opens the window and waits until the X server shows it painted.
    unsigned long open()
    {
        const auto id = plugin->openWindow();
        EXPECT_NE(id, 0ul);
        const bool painted = waitUntil(
            [&]
            {
                shot = screenshot(id);
                return shot.isValid() && shot.getBounds() == plugin->windowSize() &&
                       countPixels(shot, shot.getBounds(), layout::background) > shot.getWidth() * shot.getHeight() / 4;
            });
        EXPECT_TRUE(painted) << "the window never showed its background";
        return id;
    }

    std::unique_ptr<HostedPlugin> plugin;
    juce::Image shot;
};

TEST_F(RealWindow, OpensAtTheDesignSizeAndPaintsTheBackground)
{
    const auto id = open();
    EXPECT_EQ(plugin->windowSize(), juce::Rectangle<int>(0, 0, 880, 386));
    // The background shows wherever no control draws: the margins of the window.
    EXPECT_GT(countPixels(shot, {0, 316, 20, 16}, layout::background), 300);
    EXPECT_GT(plugin->audio().blocksProcessed(), 0);
    plugin->closeWindow();
    EXPECT_FALSE(plugin->isWindowOpen());
    (void)id;
}

// Opening and closing the window many times while the audio thread plays must
// leave no trace: no crash, the processor still answering its host, and no
// listener of a destroyed window called when the host changes a parameter.
TEST_F(RealWindow, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    for (int round = 0; round < 50; ++round)
    {
        const auto id = plugin->openWindow();
        ASSERT_NE(id, 0ul) << "round " << round;
        // Long enough for a few timer ticks and paints of the open window.
        juce::Thread::sleep(40);
        // The host changes parameters while the window is open and after it closed.
        plugin->setParameterValue(round % 7, static_cast<float>(round % 5) / 4.0f);
        plugin->closeWindow();
        plugin->setParameterValue((round + 3) % 7, static_cast<float>(round % 3) / 2.0f);
    }
    const auto blocks = plugin->audio().blocksProcessed();
    EXPECT_TRUE(waitUntil([&] { return plugin->audio().blocksProcessed() > blocks + 10; }));
    EXPECT_NE(plugin->stateDocument(), nullptr);
    open();
}
} // namespace
