/*
 * Drives a Morlane_Slider with simulated mouse and wheel input and checks both the parameter value
 * it leaves and the exact sequence of gesture begins, writes and ends reported to the host. A
 * table of edits covers the normal paths, each case with a slider of its own on the fixture's
 * shared processor. Separate tests cover an unknown parameter name, a slider destroyed in mid-drag
 * and the painted pixels at two scales.
 */
#include "ui/slider.h"

#include "control_fixture.h"
#include "ui/palette.h"

#include <functional>

namespace
{
using namespace ui_tests;
using morlane::Morlane_Slider;
using testing_support::alt;
using testing_support::Mouse;
using testing_support::shift;

constexpr auto kNone = juce::ModifierKeys();

struct SliderCase
{
    const char* name;
    float startPlain;                 // swing before the edit (range 20 to 80, default 50)
    std::function<void(Mouse&)> edit; // what the user does
    float expectedPlain;
    const char* hostSees; // "+" begin, "=" set, "-" end, of "SequencerSwing"
};

class SliderEdits : public ControlFixture
{
};

TEST_F(SliderEdits, MouseAndWheelWriteTheValueInsideOneGesturePerEdit)
{
    // Value and log are checked separately because a gesture may be opened without a write: "+S
    // -S" is an edit that left the value alone, while an empty log means that no edit was started
    // at all.
    const SliderCase cases[] = {
        {"click at the left end of the span writes the minimum", 50, [](Mouse& m) { m.click(5.5f, 10); }, 20,
         "+S =S -S"},
        {"click at the right end of the span writes the maximum", 50, [](Mouse& m) { m.click(104.5f, 10); }, 80,
         "+S =S -S"},
        {"click left of the span is clamped", 50, [](Mouse& m) { m.click(-40, 10); }, 20, "+S =S -S"},
        {"click right of the span is clamped", 50, [](Mouse& m) { m.click(300, 10); }, 80, "+S =S -S"},
        {"click in between maps linearly", 50, [](Mouse& m) { m.click(30, 10); }, 20 + 60 * (24.5f / 99), "+S =S -S"},
        {"click on the current value writes nothing", 50, [](Mouse& m) { m.click(55, 10); }, 50, "+S -S"},
        {"drag follows the mouse, release writes where it ends", 50,
         [](Mouse& m)
         {
             // The press at 55 already matches 50 and writes nothing; the drag writes 20 + 60 *
             // 74.5 / 99, about 65.15, and the release writes 80, so one gesture holds two writes.
             m.down(55, 10);
             m.drag(80, 10);
             m.up(104.5f, 10);
         },
         80, "+S =S =S -S"},
        {"double-click resets to the default", 70, [](Mouse& m) { m.doubleClick(5.5f, 10); }, 50, "+S =S -S +S =S -S"},
        {"after a reset press drags and the release leave the default", 70,
         [](Mouse& m)
         {
             // The first click writes about 34.85 and the second press resets to 50. If the drag
             // to 100 were followed, the value would end near 77.3 and the log would show further
             // writes.
             m.click(30, 10);
             m.down(30, 10, kNone, 2);
             m.drag(100, 10);
             m.up(100, 10);
         },
         50, "+S =S -S +S =S -S"},
        {"alt-click resets like a double-click", 70, [](Mouse& m) { m.click(100, 10, alt); }, 50, "+S =S -S"},
        {"shift-press does not move the value", 50, [](Mouse& m) { m.click(100, 10, shift); }, 50, "+S -S"},
        {"shift-drag of 80 pixels raises by 1/100 of the range", 50,
         [](Mouse& m)
         {
             // A fine drag counts distance from the press, not position: 80 pixels give 0.01 of
             // the 60-unit range, so 50 becomes 50.6.
             m.down(20, 10, shift);
             m.drag(100, 10, shift);
             m.up(100, 10, shift);
         },
         50.6f, "+S =S -S"},
        {"shift-drag to the left lowers, one event per pixel", 50,
         [](Mouse& m)
         {
             m.down(60, 10, shift);
             // Forty events of one pixel each move the value by 0.0075, 0.3 in all. Steps this
             // small must add up without being lost, and each must reach the host as a write of
             // its own.
             for (int x = 59; x >= 20; --x)
                 m.drag(static_cast<float>(x), 10, shift);
             m.up(20, 10, shift);
         },
         49.7f,
         "+S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S =S "
         "=S =S =S =S =S =S =S =S -S"},
        {"letting go of shift mid-drag jumps under the mouse", 50,
         [](Mouse& m)
         {
             m.down(20, 10, shift);
             // Forty fine pixels give 50.3. The next event arrives without shift, so position
             // counts again and 104.5 maps to 80.
             m.drag(60, 10, shift);
             m.drag(104.5f, 10);
             m.up(104.5f, 10);
         },
         80, "+S =S =S -S"},
        {"wheel up raises by a quarter of the delta", 50, [](Mouse& m) { m.wheel(30, 10, 0.2f); }, 53, "+S =S -S"},
        {"wheel down lowers", 50, [](Mouse& m) { m.wheel(30, 10, -0.2f); }, 47, "+S =S -S"},
        {"a reversed wheel turns the direction round", 50, [](Mouse& m) { m.wheel(30, 10, 0.2f, true); }, 47,
         "+S =S -S"},
        {"shift makes the wheel ten times finer", 50, [](Mouse& m) { m.wheel(30, 10, 0.2f, false, shift); }, 50.3f,
         "+S =S -S"},
        {"each wheel event is its own edit", 50,
         [](Mouse& m)
         {
             m.wheel(30, 10, 0.2f);
             m.wheel(30, 10, 0.2f);
         },
         56, "+S =S -S +S =S -S"},
        {"wheel at the top end writes nothing more", 80, [](Mouse& m) { m.wheel(30, 10, 0.4f); }, 80, "+S -S"},
        {"sideways scrolling is no edit", 50, [](Mouse& m) { m.wheel(30, 10, 0.0f); }, 50, ""},
        {"wheel during a press stays inside the press's edit", 50,
         [](Mouse& m)
         {
             // The press owns the gesture, so the wheel adds its write without a second begin and
             // end. The shift release at the same x has no distance to apply and leaves 53 in
             // place.
             m.down(55, 10, shift);
             m.wheel(55, 10, 0.2f);
             m.up(55, 10, shift);
         },
         53, "+S =S -S"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        preset(morlane::kParameter_SequencerSwing, c.startPlain);
        Morlane_Slider slider(processor.parameters, morlane::kParameter_SequencerSwing);
        // The thumb is 11 pixels wide, so its centre travels 99 pixels, from 5.5 to 104.5. A click
        // at 30 is 24.5 / 99 of the way, which is about 34.85 in plain units.
        slider.setBounds(0, 0, 110, 20);
        Mouse mouse(slider);
        c.edit(mouse);
        EXPECT_NEAR(plain(morlane::kParameter_SequencerSwing), c.expectedPlain, 0.01f);
        EXPECT_EQ(host.log().replace("SequencerSwing", "S"), c.hostSees);
        EXPECT_EQ(host.openGestures(), 0);
    }
}

TEST_F(SliderEdits, UnknownParameterIgnoresInputAndDrawsAtZero)
{
    Morlane_Slider slider(processor.parameters, "NoSuchParameter");
    slider.setBounds(0, 0, 110, 20);
    Mouse mouse(slider);
    mouse.click(100, 10);
    mouse.down(20, 10, shift);
    mouse.drag(90, 10, shift);
    mouse.up(90, 10, shift);
    mouse.wheel(50, 10, 1.0f);
    EXPECT_EQ(host.log(), "");

    const auto image = testing_support::paintComponent(slider);
    EXPECT_TRUE(near(at(image, 1, 5.5f, 7.5f), morlane::Colours::white)); // thumb at the left end
}

TEST_F(SliderEdits, ClosingTheWindowMidDragEndsTheEdit)
{
    {
        // No mouse-up is sent. The inner block ends the slider's life while the gesture is still
        // open, so the closing "-" in the log has to come from its destruction.
        Morlane_Slider slider(processor.parameters, morlane::kParameter_EnvelopeDepth);
        slider.setBounds(0, 0, 110, 20);
        Mouse mouse(slider);
        mouse.down(30, 10);
        mouse.drag(40, 10);
    }
    EXPECT_EQ(host.log(), "+EnvelopeDepth =EnvelopeDepth =EnvelopeDepth -EnvelopeDepth");
}

struct SliderPaint : ControlFixture, testing::WithParamInterface<float>
{
};

TEST_P(SliderPaint, DrawsTrackThumbAndCentreMarkWhereTheParameterIs)
{
    const float scale = GetParam();
    preset(morlane::kParameter_EnvelopeDepth, 0); // normalised 0: thumb from 0 to 11
    Morlane_Slider depth(processor.parameters, morlane::kParameter_EnvelopeDepth);
    depth.setBounds(0, 0, 110, 20);
    depth.showsCentreMark = true;
    Morlane_Slider lag(processor.parameters, morlane::kParameter_EnvelopeLag);
    lag.setBounds(0, 0, 110, 20);
    lag.setColour(Morlane_Slider::foregroundColourId, morlane::Colours::yellow);

    const auto black = morlane::Colours::black;
    const auto white = morlane::Colours::white;
    auto image = testing_support::paintComponent(depth, scale);
    EXPECT_EQ(image.getWidth(), static_cast<int>(110 * scale));
    EXPECT_TRUE(near(at(image, scale, 5.5f, 7.5f), white));          // thumb
    // Samples at y 10 lie on the track and those at y 7.5 above it, where only the thumb paints; x
    // 30.5 is clear of a thumb at either end.
    EXPECT_TRUE(near(at(image, scale, 30.5f, 10.0f), black));        // track
    EXPECT_EQ(at(image, scale, 30.5f, 7.5f).getAlpha(), 0);          // nothing above the track
    EXPECT_GT(at(image, scale, 56.0f, 10.0f).getBrightness(), 0.6f); // centre mark over the track
    EXPECT_FALSE(near(at(image, scale, 104.5f, 7.5f), white));

    // Host automation from another thread reaches the slider on the message thread, later.
    automate(morlane::kParameter_EnvelopeDepth, 200);
    image = testing_support::paintComponent(depth, scale);
    EXPECT_TRUE(near(at(image, scale, 5.5f, 7.5f), white)) << "redrawn before the message thread ran";
    pumpMessages();
    image = testing_support::paintComponent(depth, scale);
    EXPECT_TRUE(near(at(image, scale, 104.5f, 7.5f), white));
    EXPECT_EQ(at(image, scale, 5.5f, 7.5f).getAlpha(), 0);

    // No centre mark on a slider that does not ask for one; colours come from the identifiers.
    image = testing_support::paintComponent(lag, scale);
    EXPECT_TRUE(near(at(image, scale, 56.0f, 10.0f), black));
    // The lag parameter is not preset, so the expected thumb centre is derived from its current
    // value: a normalised 0.5 would give 99 * 0.5 + 5.5 = 55.
    const auto lagThumbX =
        99.0f * processor.parameters.getParameter(morlane::kParameter_EnvelopeLag)->getValue() + 5.5f;
    EXPECT_TRUE(near(at(image, scale, lagThumbX, 7.5f), morlane::Colours::yellow));
}

INSTANTIATE_TEST_SUITE_P(Scales, SliderPaint, testing::Values(1.0f, 2.0f));
} // namespace
