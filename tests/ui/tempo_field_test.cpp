/*
 * Drives a tempo field with synthetic mouse and key events and checks the value it asks for
 * through onChange. Each gesture in the table gets a new field at 120, so no case builds on
 * another. The rest of the test keeps one field, where asked still holds the last accepted value
 * and so shows whether Escape sent anything.
 */
#include "ui/tempo_field.h"

#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using morlane::Morlane_TempoField;
using testing_support::Mouse;

struct Gesture
{
    const char* what;
    std::function<void(Mouse&)> act;
    double tempo; // asked for, from 120
};

TEST(StandaloneTempoField, DragWheelDoubleClickAndTyping)
{
    const Gesture gestures[] = {
        {"drag up 20 px: a beat per minute every two",
         [](Mouse& m)
         {
             m.down(40, 12);
             m.drag(40, -8);
             m.up();
         },
         130.0},
        {"drag down 41 px",
         [](Mouse& m)
         {
             // At two pixels a beat, 41 px would be 20.5 beats; the expected 100.0 is 20 below the
             // start, so the odd pixel counts for nothing.
             m.down(40, 12);
             m.drag(40, 53);
             m.up();
         },
         100.0},
        {"a small shake is not a drag",
         [](Mouse& m)
         {
             // Two pixels are worth a whole beat in a drag, so 120.0 shows that so short a
             // movement is not taken as one.
             m.down(40, 12);
             m.drag(40, 10);
             m.up();
         },
         120.0},
        {"Shift drags in hundredths",
         [](Mouse& m)
         {
             // With Shift each pixel counts 0.01, so 20 px give 0.2, not one step every two
             // pixels.
             m.down(40, 12, testing_support::shift);
             m.drag(40, -8, testing_support::shift);
             m.up();
         },
         120.2},
        {"wheel up", [](Mouse& m) { m.wheel(40, 12, 0.2f); }, 121.0},
        {"wheel down, reversed", [](Mouse& m) { m.wheel(40, 12, 0.2f, true); }, 119.0},
        {"Shift wheel", [](Mouse& m) { m.wheel(40, 12, -0.2f, false, testing_support::shift); }, 119.9},
        {"far past the top",
         [](Mouse& m)
         {
             // 5012 px up would be 2506 beats, so the request must stop at the field's maximum.
             m.down(40, 12);
             m.drag(40, -5000);
             m.up();
         },
         999.0},
    };
    for (const auto& g : gestures)
    {
        Morlane_TempoField field(20.0, 999.0, 120.0);
        field.setBounds(0, 0, 96, 24);
        field.setValue(120.0);
        double asked = 120.0;
        field.onChange = [&](double bpm) { asked = bpm; };
        Mouse mouse(field);
        g.act(mouse);
        EXPECT_NEAR(asked, g.tempo, 1.0e-9) << g.what;
    }

    Morlane_TempoField field(20.0, 999.0, 120.0);
    field.setBounds(0, 0, 96, 24);
    field.setValue(87.0);
    // Zero lies below the field's range, so the 120 expected next can only have come from
    // onChange.
    double asked = 0.0;
    field.onChange = [&](double bpm) { asked = bpm; };
    Mouse mouse(field);
    mouse.doubleClick(40, 12);
    EXPECT_EQ(asked, 120.0) << "double-click resets";

    // Typing: the box opens on the value, Return takes what was typed (a comma as well as a point).
    field.showEditor();
    EXPECT_TRUE(field.getEditor().isVisible());
    EXPECT_EQ(field.getEditor().getText(), "87.00");
    field.getEditor().setText("98,5");
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    testing_support::runDispatchLoopUntil(30); // the text box tells of Return and Escape asynchronously
    EXPECT_EQ(asked, 98.5);
    EXPECT_FALSE(field.getEditor().isVisible());
    // Escape drops it; a value out of range is limited.
    field.showEditor();
    field.getEditor().setText("150");
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    testing_support::runDispatchLoopUntil(30);
    EXPECT_EQ(asked, 98.5);
    field.showEditor();
    field.getEditor().setText("5");
    field.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    testing_support::runDispatchLoopUntil(30);
    EXPECT_EQ(asked, 20.0);
}
} // namespace
