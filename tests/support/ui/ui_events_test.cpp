/*
 * Sends a recording component one sequence of mouse events, compares the complete log so that
 * order counts too, and then checks a scaled painting of it.
 */
#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

namespace
{
struct Recorder : juce::Component
{
    void mouseDown(const juce::MouseEvent& e) override
    {
        log << "down " << e.x << " " << e.getNumberOfClicks() << " " << (e.mods.isShiftDown() ? "shift" : "-") << "\n";
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        log << "drag " << e.x << " " << e.getDistanceFromDragStartX() << "\n";
    }
    void mouseUp(const juce::MouseEvent& e) override { log << "up " << e.x << "\n"; }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
    {
        log << "wheel " << w.deltaY << "\n";
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::red); }
    juce::String log;
};

TEST(UiEvents, DeliverRealEventsAndPaintAtScale)
{
    Recorder recorder;
    recorder.setBounds(0, 0, 10, 5);
    testing_support::Mouse mouse(recorder);
    mouse.down(2, 1, testing_support::shift);
    // The distance is measured from the press: 6 - 2 gives the 4 in the log.
    mouse.drag(6, 1);
    // Without coordinates the release lands where the drag ended, at 6.
    mouse.up();
    mouse.doubleClick(3, 3);
    mouse.wheel(1, 1, 0.5f);
    EXPECT_EQ(recorder.log, "down 2 1 shift\ndrag 6 4\nup 6\ndown 3 1 -\nup 3\ndown 3 2 -\nup 3\nwheel 0.5\n");

    const auto image = testing_support::paintComponent(recorder, 2.0f);
    EXPECT_EQ(image.getWidth(), 20);
    // The last pixel of the 20 by 10 image; red here shows that the scaling reached the far
    // corner.
    EXPECT_EQ(image.getPixelAt(19, 9), juce::Colours::red);
}
} // namespace
