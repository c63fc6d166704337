#include "canvas_context.h"
#include "support/state/bare_instance.h"
#include "support/ui/ui_events.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas.h"
#include "ui/sequencer/trigger_mark.h"

#include <gtest/gtest.h>

#include <limits>

using namespace morlane;

namespace
{
TEST(TriggerMark, FadesOverItsLifetime)
{
    const struct
    {
        double ageMs;
        float opacity;
    } cases[] = {{0.0, 1.0f},   {15.0, 0.9f},  {75.0, 0.5f}, {149.0, 1.0f / 150.0f},
                 {150.0, 0.0f}, {400.0, 0.0f}, {-1.0, 0.0f}, {std::numeric_limits<double>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(TriggerMark::opacityAt(c.ageMs), c.opacity, 1e-6f) << c.ageMs;
}

// A new trigger is shown from the tick that sees it, repainting only the mark's
// strip while it fades and once more when it is gone; nothing between triggers.
TEST(TriggerMark, RepaintsItsStripWhileItShowsAndOnceAfter)
{
    std::atomic<juce::int64> lastTrigger{-1};
    TriggerMark mark(lastTrigger);
    const auto tickAt = [&](double now)
    {
        juce::RectangleList<int> dirty;
        mark.advance(now, dirty);
        juce::String areas;
        for (const auto& area : dirty)
            areas << area.toString() << " ";
        return areas.trim();
    };
    const auto strip = TriggerMark::repaintArea().toString();

    EXPECT_EQ(tickAt(0.0), "") << "no trigger yet";
    lastTrigger.store(48000);
    EXPECT_EQ(tickAt(1000.0), strip);
    EXPECT_FLOAT_EQ(mark.getOpacity(), 1.0f);
    EXPECT_EQ(tickAt(1075.0), strip);
    EXPECT_FLOAT_EQ(mark.getOpacity(), 0.5f);
    lastTrigger.store(60000); // another one restarts the fade
    EXPECT_EQ(tickAt(1100.0), strip);
    EXPECT_FLOAT_EQ(mark.getOpacity(), 1.0f);
    EXPECT_EQ(tickAt(1250.0), strip) << "faded: repainted once more to take it away";
    EXPECT_EQ(mark.getOpacity(), 0.0f);
    EXPECT_EQ(tickAt(1266.0), "");

    lastTrigger.store(0); // a trigger at the very first sample is one too
    EXPECT_EQ(tickAt(2000.0), strip);
    lastTrigger.store(-1); // the instance reset: nothing to mark
    EXPECT_EQ(tickAt(2010.0), strip) << "the mark shown fades on";

    // A window opened after a trigger does not mark it.
    lastTrigger.store(90000);
    TriggerMark opened(lastTrigger);
    juce::RectangleList<int> dirty;
    opened.advance(5000.0, dirty);
    EXPECT_TRUE(dirty.isEmpty());

    // The strip holds the line, a pixel around; the line stays clear of the outline at step 1's edge.
    const auto line = TriggerMark::lineArea();
    EXPECT_TRUE(TriggerMark::repaintArea().toFloat().contains(line.expanded(1.0f)));
    EXPECT_LE(line.getRight(), 82.0f);
    EXPECT_EQ(line.getY(), 36.0f) << "from the play marker's row";
    EXPECT_EQ(line.getBottom(), 264.0f) << "to the Type lane's bottom";
}

// On the canvas: a trigger told by the audio thread shows as a bright line at
// the start of step 1 on the next timer tick.
TEST(TriggerMark, ShowsOnTheCanvasAtTheNextTick)
{
    testing_support::BareInstance processor;
    Morlane_Canvas canvas{canvasContextOf(processor)};
    canvas.setBounds(0, 42, 880, 272);
    canvas.setPlayStep(0);
    const auto lineColour = [&] { return testing_support::paintComponent(canvas, 1.0f).getPixelAt(80, 120); };
    const auto before = lineColour();
    EXPECT_NE(before.getBrightness(), Colours::white.getBrightness());

    processor.lastTrigger.store(1234);
    canvas.setPlayStep(0);
    EXPECT_GT(canvas.getTriggerMark().getOpacity(), 0.5f);
    const auto marked = lineColour();
    EXPECT_GT(marked.getBrightness(), before.getBrightness() + 0.3f) << marked.toString();
}
} // namespace
