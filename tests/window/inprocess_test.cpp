#include "window_harness.h"

#include "core/processor.h"

#include <gtest/gtest.h>

namespace
{
using namespace window_test;

// The same open/close cycle as the bundle-level test, in process, so that the
// sanitizer build sees every allocation of the window: no leak (LSan), no use
// of a destroyed control by a parameter or timer callback (ASan).
TEST(InProcessWindow, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    auto processor = onMessageThread([] { return std::make_unique<MorlaneTemplateAudioProcessor>(); });
    AudioRunner audio(*processor);
    audio.start();

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<HostWindow> window;
        const auto id = onMessageThread(
            [&]
            {
                window = std::make_unique<HostWindow>(processor->createEditorIfNeeded());
                return window->windowId();
            });
        ASSERT_NE(id, 0ul) << "round " << round;
        juce::Thread::sleep(40);

        onMessageThread(
            [&]
            {
                processor->getParameters()[round % 7]->setValueNotifyingHost(static_cast<float>(round % 5) / 4.0f);
                // The host closes its window: the editor goes with it.
                window.reset();
            });
        EXPECT_EQ(onMessageThread([&] { return processor->getActiveEditor(); }), nullptr);

        // Host automation after the window is gone reaches no destroyed control.
        onMessageThread(
            [&]
            {
                for (auto* parameter : processor->getParameters())
                    parameter->setValueNotifyingHost(static_cast<float>((round * 3) % 7) / 6.0f);
            });
    }

    const auto blocks = audio.blocksProcessed();
    EXPECT_TRUE(waitUntil([&] { return audio.blocksProcessed() > blocks + 10; }));
    // Pending asynchronous parameter updates are delivered with no window open.
    juce::Thread::sleep(100);
    audio.stop();
    onMessageThread([&] { processor.reset(); });
}
} // namespace
