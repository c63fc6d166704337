#include "standalone_under_test.h"

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "window_harness.h"
#include "window_layout.h"

#include <gtest/gtest.h>

namespace
{
using namespace window_test;

// The application under test, made and destroyed on the message thread (also
// when a failed check ends the test early).
struct AppOnMessageThread
{
    AppOnMessageThread() : app(onMessageThread([] { return std::make_unique<StandaloneUnderTest>(); })) {}
    ~AppOnMessageThread()
    {
        onMessageThread([this] { app.reset(); });
    }
    StandaloneUnderTest* operator->() const { return app.get(); }

    std::unique_ptr<StandaloneUnderTest> app;
};

// The Standalone's window on the X display, used as a musician does: play
// with the play button, type a tempo, stop with the space bar. The processor
// sees the transport throughout, and the window shows it.
TEST(StandaloneWindow, PlayChangeTempoAndStop)
{
    AppOnMessageThread app;
    const auto id = onMessageThread([&] { return app->windowId(); });
    ASSERT_NE(id, 0ul);
    auto& player = app->player();
    auto& transport = player.getTransport();
    auto& strip = app->window().getContent().getStrip();
    auto* processor = dynamic_cast<MorlaneTemplateAudioProcessor*>(&player.getProcessor());
    ASSERT_NE(processor, nullptr);
    const auto play = onMessageThread([&] { return app->centreOf(strip.playButton); });
    const auto tempo = onMessageThread([&] { return app->centreOf(strip.tempoField); });
    const auto counter =
        onMessageThread([&] { return app->boundsOf(strip).getTopLeft() + strip.counterBounds().getPosition(); });
    const auto counterArea = strip.counterBounds().withPosition(counter);
    ASSERT_TRUE(waitUntil([&] { return screenshot(id).isValid(); }));
    const auto stopped = screenshot(id);

    Pointer pointer(id);
    pointer.click(play.x, play.y);
    ASSERT_TRUE(waitUntil([&] { return transport.isPlaying(); })) << "the play button";
    // At 120 bpm the second beat comes half a second in; the counter and the plug-in follow.
    ASSERT_TRUE(waitUntil([&] { return transport.getBarAndBeat().beat >= 2 || transport.getBarAndBeat().bar >= 2; }));
    EXPECT_TRUE(waitUntil([&] { return processor->currentStep.load() >= 2; }));
    juce::Image playing;
    EXPECT_TRUE(
        waitUntil([&] { return countDifferentPixels(stopped, playing = screenshot(id), counterArea, 30) > 20; }))
        << "the counter on the screen moves";

    // Click the tempo box, type a tempo, Return. (Tried again should another
    // window on the display take the keyboard meanwhile.)
    auto& box = strip.tempoField.getEditor();
    bool typed = false;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt)
    {
        focusWindow(id);
        pointer.click(tempo.x, tempo.y);
        if (!waitUntil([&] { return onMessageThread([&] { return box.isVisible() && box.hasKeyboardFocus(true); }); }))
            continue;
        pointer.key("ctrl+a");
        pointer.typeText("90");
        pointer.key("Return");
        typed = waitUntil([&] { return transport.getTempo() == 90.0; }, 3000);
    }
    ASSERT_TRUE(typed) << "the tempo box opens on a click and takes a typed tempo";
    EXPECT_TRUE(waitUntil([&] { return onMessageThread([&] { return strip.tempoField.getValue(); }) == 90.0; }));
    EXPECT_EQ(transport.getTimeSignature().toString(), "4/4");

    // The space bar stops; the position stays where it stopped.
    onMessageThread([&] { app->window().getContent().grabKeyboardFocus(); });
    pointer.key("space");
    ASSERT_TRUE(waitUntil([&] { return !transport.isPlaying(); })) << "the space bar";
    const auto where = transport.getBarAndBeat();
    juce::Thread::sleep(600);
    EXPECT_EQ(transport.getBarAndBeat().bar, where.bar);
    EXPECT_EQ(transport.getBarAndBeat().beat, where.beat);
}

// With no host, the window's parameter edits are undone in the window: a drag
// on Swing is one step named "Swing", Ctrl+Z takes it back and Ctrl+Shift+Z
// brings it again. The scale mark makes the window larger, its title bar too.
TEST(StandaloneWindow, ParameterUndoAndATitleBarThatScales)
{
    AppOnMessageThread app;
    const auto id = onMessageThread([&] { return app->windowId(); });
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitUntil([&] { return screenshot(id).isValid(); }));
    auto* processor = dynamic_cast<MorlaneTemplateAudioProcessor*>(&app->player().getProcessor());
    ASSERT_NE(processor, nullptr);
    auto& history = processor->editHistory;
    auto* swing = processor->parameters.getRawParameterValue(morlane::kParameter_SequencerSwing);
    const auto origin =
        onMessageThread([&] { return app->boundsOf(*app->window().getContent().getEditor()).getTopLeft(); });
    Pointer pointer(id, origin);

    const auto slider = layout::swingSlider;
    focusWindow(id);
    pointer.drag({slider.getX() + 20, slider.getCentreY()}, {slider.getRight() - 10, slider.getCentreY()});
    // The step is there once the drag has ended (its release ends the gesture).
    ASSERT_TRUE(waitUntil([&] { return onMessageThread([&] { return history.getUndoName(); }) == "Swing"; }))
        << onMessageThread([&] { return history.getUndoName(); });
    const float dragged = swing->load();
    EXPECT_GT(dragged, 60.0f);

    pointer.key("ctrl+z");
    EXPECT_TRUE(waitUntil([&] { return std::abs(swing->load() - 50.0f) < 0.01f; })) << "undone: " << swing->load();
    pointer.key("ctrl+shift+z");
    EXPECT_TRUE(waitUntil([&] { return std::abs(swing->load() - dragged) < 0.01f; })) << "redone: " << swing->load();

    const int titleBar = onMessageThread([&] { return app->window().getTitleBarHeight(); });
    const auto up = layout::scaleUp.getCentre();
    pointer.click(up.x, up.y);
    EXPECT_TRUE(
        waitUntil([&] { return onMessageThread([&] { return app->window().getTitleBarHeight(); }) > titleBar; }))
        << "the title bar keeps its height at a larger scale";
    const auto room = onMessageThread(
        [&]
        {
            auto& content = app->window().getContent();
            return std::pair{content.getHeight(), content.getEditor()->getBottom()};
        });
    EXPECT_GE(room.first, room.second) << "the plug-in's window keeps its whole height under the taller title bar";
}
} // namespace
