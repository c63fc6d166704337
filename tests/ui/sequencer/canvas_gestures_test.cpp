/*
 * Plays mouse gestures on the sequencer canvas and checks what they write into the pattern data. A
 * table pairs lists of events with the changes they should make; for each entry a fresh rig gets a
 * known pattern, the events go through a scaled window to the canvas, and the shown pattern is
 * then compared step by step with the expected one. Because whole lanes are compared, a case fails
 * as well when a gesture touches a step it should leave alone. Separate tests at the end cover the
 * coordinate conversion, the spread of random values and how often edits are reported.
 */
#include "canvas_context.h"
#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/ui/ui_events.h"
#include "ui/sequencer/canvas.h"
#include "ui/sequencer/pattern_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace morlane;
using testing_support::alt;
using testing_support::ctrl;
using testing_support::shift;

namespace
{
// Zero-based index into the sequencer data, one less than the parameter's value. It is not 0, so
// an edit that lands in the first pattern by mistake can be told from a correct one.
constexpr int kShown = 2; // "PatternNumber" 3
// The length cases all end on a value other than 16, so a length drag that did nothing cannot
// pass.
constexpr float kFixtureLength = 16.0f;

// Canvas coordinates: the centre of step s, and the middle of each small lane.
float stepX(int s)
{
    // Steps are 24 pixels apart, a 22-pixel cell and a 2-pixel gap, starting at x 84. Step 5, for
    // example, is centred at 84 + 120 + 11 = 215.
    return 84.0f + 24.0f * static_cast<float>(s) + 11.0f;
}
// The number row, where a press sets the length, reaches from y 0 to 40; this is its middle.
constexpr float kRowY = 20.0f;
constexpr float kPolarityY = 204.0f;
constexpr float kDivisionsY = 230.0f;
constexpr float kTypeY = 256.0f;
float levelY(float level)
{
    // Level 1 lies at y 44 and level 0 at y 184, so level 0.7 is at 44 + 42 = 86. The sum is
    // written out here instead of calling CanvasGeometry, so that an error there cannot cancel
    // itself out in these tests.
    return 44.0f + 140.0f * (1.0f - level);
}

// A plain copy of one pattern, used both to fill the rig and to hold the expected result. The
// values have no initialiser; take a filled one from fixturePattern() before reading it.
struct Pattern
{
    float length = kFixtureLength;
    float values[kNumLanes][kMaxSteps];
};

// Neighbouring steps differ in each of the four lanes, so a write that lands one step off shows up
// in the comparison.
Pattern fixturePattern()
{
    Pattern p;
    for (int s = 0; s < kMaxSteps; ++s)
    {
        // Levels run from 0 to 31/40 = 0.775. That leaves room for a wheel notch of 0.2 on steps
        // 12 and 13 without reaching the upper limit.
        p.values[kLaneLevel][s] = static_cast<float>(s) / 40.0f;
        p.values[kLanePolarity][s] = static_cast<float>(s % 2);
        p.values[kLaneDivisions][s] = static_cast<float>(s % 4);
        p.values[kLaneType][s] = static_cast<float>(s % 6);
    }
    return p;
}

// The canvas as the editor holds it: inside the window's content component, which the
// host-facing editor scales by a transform. Events are given in window pixels and reach
// the canvas in design coordinates through the framework's own coordinate conversion.
struct Rig
{
    // The window takes the scaled size while the content and the canvas keep their design bounds;
    // only the content's transform enlarges them. The canvas starts 42 pixels below the window's
    // top.
    explicit Rig(float windowScale) : scale(windowScale)
    {
        window.setSize(juce::roundToInt(880 * scale), juce::roundToInt(386 * scale));
        content.setBounds(0, 0, 880, 386);
        content.setTransform(juce::AffineTransform::scale(scale));
        window.addAndMakeVisible(content);
        canvas.setBounds(0, 42, 880, 272);
        content.addAndMakeVisible(canvas);
        canvas.onPatternEdited = [this] { ++edits; };

        // The parameter takes a normalised value, hence the conversion. This makes pattern 3 the
        // shown one, which is index 2 in the data that store() fills.
        auto* number = processor.parameters.getParameter(kParameter_PatternNumber);
        number->setValueNotifyingHost(number->convertTo0to1(static_cast<float>(kShown + 1)));
        store(fixturePattern());
    }

    // Writes straight into the sequencer data of the shown pattern, not through the canvas, so it
    // stands for a starting state and not for an edit.
    void store(const Pattern& p)
    {
        processor.sequencerData.patternLength[kShown].store(p.length);
        for (int lane = 0; lane < kNumLanes; ++lane)
            for (int s = 0; s < kMaxSteps; ++s)
                processor.sequencerData.stepValues[kShown][lane][s].store(p.values[lane][s]);
    }

    // A canvas point as a pixel of the scaled window, converted back as the framework does for a mouse event.
    juce::Point<float> throughWindow(float x, float y) const
    {
        // The canvas offset is added before scaling, as the window sees it. At scale 2 the canvas
        // point (215, 79) becomes window pixel (430, 242), and getLocalPoint brings it back to
        // (215, 79).
        const juce::Point<float> windowPixel(x * scale, (y + 42.0f) * scale);
        return canvas.getLocalPoint(&window, windowPixel);
    }

    // Members are built in this order and destroyed in reverse: the canvas needs the processor for
    // its context, and the mouse needs the canvas. Keep the processor above both.
    float scale;
    testing_support::BareInstance processor;
    juce::Component window;
    juce::Component content;
    Morlane_Canvas canvas{canvasContextOf(processor)};
    testing_support::Mouse mouse{canvas};
    int edits = 0;
};

// One mouse action in canvas design coordinates. The table fills the fields by position, so their
// order matters; delta is read for the two wheel kinds only.
struct Event
{
    enum Kind
    {
        down,
        drag,
        up,
        click,
        doubleClick,
        wheel,
        wheelReversed
    } kind;
    float x;
    float y;
    juce::ModifierKeys mods = {};
    float delta = 0.0f;
};

// One row of the table. The expect function receives the pattern that prepare has already changed,
// so it names only what the gesture alters; whatever it leaves out must stay as it was.
struct GestureCase
{
    const char* name;
    std::function<void(Pattern&)> prepare; // changes to the fixture before the gesture
    std::vector<Event> events;
    std::function<void(Pattern&)> expect; // changes the gesture must make to the prepared pattern
    // The default of -1 matches no lane, so every lane is compared exactly.
    int randomLane = -1;                  // a lane filled with random values: only their bounds are checked
};

// Fills the lane to its last step whatever the pattern's length, since Ctrl also reaches the steps
// past it.
void allSteps(Pattern& p, int lane, float value)
{
    for (float& v : p.values[lane])
        v = value;
}

// Serves both as "prepare nothing" and as "the gesture must change nothing".
const auto none = [](Pattern&) {};

const GestureCase gestureCases[] = {
    {"length: click above step 5, drag to 12, drag beyond the grid",
     none,
     {{Event::down, stepX(4), kRowY},
      {Event::drag, stepX(11), 30.0f},
      {Event::drag, 900.0f, kRowY},
      {Event::up, 900, kRowY}},
     [](Pattern& p) { p.length = 12.0f; }},
    {"length: the drag ignores y",
     none,
     {{Event::down, stepX(0), 0.0f}, {Event::drag, stepX(20), 250.0f}, {Event::up, stepX(20), 250.0f}},
     [](Pattern& p) { p.length = 21.0f; }},
    {"length: a press at the grid's right edge starts a length drag without setting it",
     none,
     {{Event::down, 852.0f, kRowY}, {Event::drag, stepX(3), kRowY}, {Event::up, stepX(3), kRowY}},
     [](Pattern& p) { p.length = 4.0f; }},
    {"row and Level lane share y 40: length and level together",
     none,
     {{Event::down, stepX(6), 40.0f}, {Event::drag, stepX(8), 40.0f}, {Event::up, stepX(8), 40.0f}},
     [](Pattern& p)
     {
         // Step 8 is the ninth, so the length becomes 9. The same y lies 4 pixels above the level
         // range and clamps to 1. Step 7 keeps its level, because a drag writes the step under
         // each event and does not fill the ones jumped over.
         p.length = 9.0f;
         p.values[kLaneLevel][6] = 1.0f;
         p.values[kLaneLevel][8] = 1.0f;
     }},
    {"level: 35 pixels below the top is 0.75",
     none,
     {{Event::click, stepX(3), 44.0f + 35.0f}},
     [](Pattern& p) { p.values[kLaneLevel][3] = 0.75f; }},
    {"level: Shift snaps 0.7 down to 8/12",
     none,
     {{Event::click, stepX(3), levelY(0.7f), shift}},
     [](Pattern& p) { p.values[kLaneLevel][3] = 8.0f * (1.0f / 12.0f); }},
    {"level: 3 above the lane gives 1, 3 below gives 0, 5 below does nothing",
     none,
     {{Event::click, stepX(3), 41.0f}, {Event::click, stepX(5), 187.0f}, {Event::click, stepX(6), 189.0f}},
     [](Pattern& p)
     {
         // The lane still answers up to 4 pixels outside its range, and the level is clamped
         // there. y 189 is past that margin, so step 6 keeps 6/40 = 0.15.
         p.values[kLaneLevel][3] = 1.0f;
         p.values[kLaneLevel][5] = 0.0f;
     }},
    {"level: the 2-pixel gap right of a cell belongs to its step",
     none,
     {{Event::click, 84.0f + 24.0f * 4 + 23.0f, 44.0f + 35.0f}},
     [](Pattern& p) { p.values[kLaneLevel][4] = 0.75f; }},
    {"level: a press left of the grid does nothing",
     none,
     {{Event::click, 60.0f, 44.0f + 35.0f}, {Event::click, 60.0f, kRowY}},
     none},
    {"level: Ctrl sets all 32 steps",
     none,
     {{Event::click, stepX(3), 44.0f + 35.0f, ctrl}},
     [](Pattern& p) { allSteps(p, kLaneLevel, 0.75f); }},
    {"level: Ctrl and Alt together change only the clicked step",
     none,
     {{Event::click, stepX(3), 44.0f + 35.0f, ctrl.withFlags(juce::ModifierKeys::altModifier)}},
     [](Pattern& p) { p.values[kLaneLevel][3] = 0.75f; }},
    {"level: drawing along steps, clamped below the lane, Ctrl-drag fills all even off the grid",
     none,
     {{Event::down, stepX(0), 44.0f + 35.0f},
      {Event::drag, stepX(4), 300.0f},
      {Event::drag, stepX(5), 0.0f, shift},
      {Event::drag, 10.0f, 44.0f + 70.0f, ctrl},
      {Event::up, 10.0f, 44.0f + 70.0f}},
     [](Pattern& p) { allSteps(p, kLaneLevel, 0.5f); }},
    {"level: drawing without Ctrl",
     none,
     {{Event::down, stepX(0), 44.0f + 35.0f},
      {Event::drag, stepX(4), 300.0f},
      {Event::drag, stepX(5), 0.0f},
      {Event::up, stepX(5), 0.0f}},
     [](Pattern& p)
     {
         // y 300 is far below the lane but the press began in it, so the drag goes on and clamps
         // to 0. Steps 1 to 3 had no event and keep their values.
         p.values[kLaneLevel][0] = 0.75f;
         p.values[kLaneLevel][4] = 0.0f;
         p.values[kLaneLevel][5] = 1.0f;
     }},
    {"level: a drag with Alt held edits no lane",
     none,
     {{Event::down, stepX(0), 44.0f + 35.0f}, {Event::drag, stepX(3), 44.0f, alt}, {Event::up, stepX(3), 44.0f}},
     [](Pattern& p) { p.values[kLaneLevel][0] = 0.75f; }},
    {"length: an Alt drag still sets the length",
     none,
     {{Event::down, stepX(2), kRowY, alt}, {Event::drag, stepX(9), kRowY, alt}, {Event::up, stepX(9), kRowY}},
     [](Pattern& p) { p.length = 10.0f; }},
    {"polarity: two clicks, and a double click, return to the start",
     none,
     {{Event::click, stepX(2), kPolarityY},
      {Event::click, stepX(2), kPolarityY},
      {Event::doubleClick, stepX(5), kPolarityY}},
     none},
    {"polarity: a press paints its value along the drag, whatever lane the pointer is over",
     none,
     {{Event::down, stepX(0), kPolarityY},
      {Event::drag, stepX(1), kPolarityY},
      {Event::drag, stepX(2), 100.0f},
      {Event::drag, stepX(4), kTypeY},
      {Event::up, stepX(4), kTypeY}},
     [](Pattern& p)
     {
         // Step 0 flips from 0 to 1, and that 1 is painted onward. Step 1 already holds 1, and
         // step 3 is jumped over.
         for (int s : {0, 2, 4})
             p.values[kLanePolarity][s] = 1.0f;
     }},
    {"polarity: dragging with Ctrl held changes nothing",
     none,
     {{Event::down, stepX(0), kPolarityY},
      {Event::drag, stepX(2), kPolarityY, ctrl},
      {Event::up, stepX(2), kPolarityY}},
     [](Pattern& p) { p.values[kLanePolarity][0] = 1.0f; }},
    {"divisions: wrap after 4x; a press of 2x dragged across the Type lane paints 2x",
     none,
     {{Event::click, stepX(3), kDivisionsY},
      {Event::down, stepX(1), kDivisionsY},
      {Event::drag, stepX(2), kTypeY},
      {Event::drag, stepX(5), kTypeY},
      {Event::up, stepX(5), kTypeY}},
     [](Pattern& p)
     {
         // Step 3 holds 3, the last value, and wraps to 0. The press on step 1 raises it from 1 to
         // 2, which is then painted on steps 2 and 5; the Type lane under the pointer stays
         // untouched.
         p.values[kLaneDivisions][3] = 0.0f;
         for (int s : {1, 2, 5})
             p.values[kLaneDivisions][s] = 2.0f;
     }},
    {"type: Ctrl-click on a type 2 step sets type 3 on all 32 steps",
     none,
     {{Event::click, stepX(2), kTypeY, ctrl}},
     [](Pattern& p) { allSteps(p, kLaneType, 3.0f); }},
    {"type: wraps after 5",
     none,
     {{Event::click, stepX(5), kTypeY}},
     [](Pattern& p) { p.values[kLaneType][5] = 0.0f; }},
    {"steps at or beyond the length are edited like any other",
     none,
     {{Event::click, stepX(31), 44.0f + 35.0f}, {Event::click, stepX(30), kTypeY}},
     [](Pattern& p)
     {
         // The fixture's length is 16, so steps 30 and 31 are both outside the part that plays.
         p.values[kLaneLevel][31] = 0.75f;
         p.values[kLaneType][30] = 1.0f;
     }},
    {"values outside a lane's range are read as inside it before stepping on",
     [](Pattern& p)
     {
         // -3 counts as 0 and steps to 1; 9 counts as 3 and wraps to 0. The NaN must be replaced
         // by a finite value, here 0.
         p.values[kLanePolarity][4] = -3.0f;
         p.values[kLaneType][4] = std::numeric_limits<float>::quiet_NaN();
         p.values[kLaneDivisions][4] = 9.0f;
     },
     {{Event::click, stepX(4), kPolarityY}, {Event::click, stepX(4), kTypeY}, {Event::click, stepX(4), kDivisionsY}},
     [](Pattern& p)
     {
         p.values[kLanePolarity][4] = 1.0f;
         p.values[kLaneType][4] = 0.0f;
         p.values[kLaneDivisions][4] = 0.0f;
     }},
    {"wheel: polarity 0 with delta 0.2 gives 0.5 then 1; reversed lowers",
     none,
     {{Event::wheel, stepX(0), kPolarityY, {}, 0.2f},
      {Event::wheel, stepX(2), kPolarityY, {}, 0.2f},
      {Event::wheel, stepX(2), kPolarityY, {}, 0.2f},
      {Event::wheelReversed, stepX(1), kPolarityY, {}, 0.2f}},
     [](Pattern& p)
     {
         // On this lane a delta of 0.2 moves the value by 0.5, where the Level lane moves by 0.2
         // itself. Step 1 starts at 1 and the reversed wheel takes it down to 0.5.
         p.values[kLanePolarity][0] = 0.5f;
         p.values[kLanePolarity][2] = 1.0f;
         p.values[kLanePolarity][1] = 0.5f;
     }},
    {"wheel: level and divisions clamp; the gaps between lanes and the space left of the grid do nothing",
     none,
     {{Event::wheel, stepX(10), 100.0f, {}, 1.0f},
      {Event::wheel, stepX(3), kDivisionsY, {}, -0.2f},
      {Event::wheel, stepX(7), kDivisionsY, {}, -3.0f},
      {Event::wheel, stepX(11), 190.0f, {}, 1.0f},
      {Event::wheel, stepX(11), 217.0f, {}, 1.0f},
      {Event::wheel, 40.0f, 100.0f, {}, 1.0f}},
     [](Pattern& p)
     {
         // 0.25 + 1 would be 1.25 and is held at 1. Step 7 starts at 3 and is held at 0. The
         // events at y 190 and 217 fall between lanes, so step 11 keeps its values.
         p.values[kLaneLevel][10] = 1.0f;
         p.values[kLaneDivisions][3] = 2.5f;
         p.values[kLaneDivisions][7] = 0.0f;
     }},
    {"wheel: Shift makes a notch ten times finer on every lane; Ctrl and Alt change nothing",
     none,
     {{Event::wheel, stepX(10), 100.0f, shift, 0.2f},
      {Event::wheel, stepX(12), 100.0f, ctrl, 0.2f},
      {Event::wheel, stepX(13), 100.0f, alt, 0.2f},
      {Event::wheel, stepX(0), kPolarityY, shift, 0.2f},
      {Event::wheelReversed, stepX(9), kDivisionsY, shift, 0.2f},
      {Event::wheel, stepX(7), kTypeY, shift, -0.2f}},
     [](Pattern& p)
     {
         // Shift turns 0.2 into 0.02 here, and the 0.5 of the other lanes into 0.05: step 7's type
         // goes from 1 to 0.95.
         p.values[kLaneLevel][10] = 10.0f / 40.0f + 0.02f;
         p.values[kLaneLevel][12] = 12.0f / 40.0f + 0.2f;
         p.values[kLaneLevel][13] = 13.0f / 40.0f + 0.2f;
         p.values[kLanePolarity][0] = 0.05f;
         p.values[kLaneDivisions][9] = 0.95f; // from 2x, now shown as 1x
         p.values[kLaneType][7] = 0.95f;
     }},
    {"random: Alt-click on the Level lane gives every step a random level",
     none,
     {{Event::click, stepX(3), 44.0f + 35.0f, alt}},
     none,
     kLaneLevel},
    {"random: Alt-click on the Divisions lane",
     none,
     {{Event::click, stepX(3), kDivisionsY, alt}},
     none,
     kLaneDivisions},
    {"random: Alt-click on the Type lane", none, {{Event::click, stepX(3), kTypeY, alt}}, none, kLaneType},
};

// Sends one event to the canvas, its position taken through the scaled window first, so each case
// also exercises the conversion at the scale under test.
void play(Rig& rig, const Event& e)
{
    const auto at = rig.throughWindow(e.x, e.y);
    switch (e.kind)
    {
    case Event::down:
        rig.mouse.down(at.x, at.y, e.mods);
        break;
    case Event::drag:
        rig.mouse.drag(at.x, at.y, e.mods);
        break;
    case Event::up:
        rig.mouse.up(at.x, at.y, e.mods);
        break;
    case Event::click:
        rig.mouse.click(at.x, at.y, e.mods);
        break;
    case Event::doubleClick:
        rig.mouse.doubleClick(at.x, at.y, e.mods);
        break;
    case Event::wheel:
    case Event::wheelReversed:
        rig.mouse.wheel(at.x, at.y, e.delta, e.kind == Event::wheelReversed, e.mods);
        break;
    }
}

// The parameter is the window's scale; the expected patterns are the same for each scale.
class CanvasGestures : public ::testing::TestWithParam<float>
{
};

TEST_P(CanvasGestures, EachGestureWritesExactlyItsSteps)
{
    for (const auto& c : gestureCases)
    {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that no pattern, held button or edit count carries over from
        // the case before.
        Rig rig(GetParam());
        auto expected = fixturePattern();
        c.prepare(expected);
        rig.store(expected);
        // A sample from the first pattern, read before the gesture, to show afterwards that only
        // the shown pattern was written.
        const auto untouched = rig.processor.sequencerData.stepValues[0][kLaneLevel][7].load();

        for (const auto& e : c.events)
            play(rig, e);
        c.expect(expected);

        const auto& data = rig.processor.sequencerData;
        EXPECT_FLOAT_EQ(data.patternLength[kShown].load(), expected.length);
        // Measured against the plain fixture. A gesture that ends where it began, such as two
        // polarity clicks, leaves this false and makes no demand on the edit count.
        bool changed = data.patternLength[kShown].load() != kFixtureLength;
        for (int lane = 0; lane < kNumLanes; ++lane)
            for (int s = 0; s < kMaxSteps; ++s)
            {
                const float v = data.stepValues[kShown][lane][s].load();
                changed |= v != fixturePattern().values[lane][s];
                // Applies to random lanes too, and is the only check on a random level.
                EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= laneMaximum(lane))
                    << "lane " << lane << " step " << s;
                if (lane == c.randomLane)
                {
                    // Random levels may be fractions, but the other lanes must receive whole
                    // numbers.
                    if (lane != kLaneLevel)
                    {
                        EXPECT_EQ(v, std::floor(v)) << "step " << s;
                    }
                    continue;
                }
                EXPECT_FLOAT_EQ(v, expected.values[lane][s]) << "lane " << lane << " step " << s;
            }
        EXPECT_EQ(data.stepValues[0][kLaneLevel][7].load(), untouched) << "only the shown pattern is edited";
        for (int slot = kNumLanes; slot < kNumLaneSlots; ++slot)
            EXPECT_EQ(data.stepValues[kShown][slot][0].load(), 0.0f) << "reserve slots are never written";
        if (changed)
        {
            // Only "at least one", since the number depends on the events in the case; exact
            // counts are tested in ReportsEditsOncePerEventAndOnlyWhenSomethingChanged.
            EXPECT_GT(rig.edits, 0) << "every edit is reported, so that the host learns of it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowScales, CanvasGestures, ::testing::Values(1.0f, 2.0f));

TEST(CanvasGestures, WindowPixelsAtScaleTwoArriveAsDesignCoordinates)
{
    Rig rig(2.0f);
    // The window pixel is worked out by hand here, not by throughWindow(), so the helper used by
    // the other cases is not its own proof.
    const auto at = rig.canvas.getLocalPoint(&rig.window, juce::Point<float>(2.0f * stepX(5), 2.0f * (42.0f + 79.0f)));
    EXPECT_EQ(at, juce::Point<float>(stepX(5), 79.0f));
}

TEST(CanvasGestures, AltClickRandomisesOnlyItsLaneAndDrawsVaryingValues)
{
    // Over many Alt-clicks on the Polarity lane both values appear and the other lanes keep theirs.
    Rig rig(1.0f);
    // Counts the ones over 20 rounds of 32 steps, 640 values in all.
    int plus = 0;
    for (int round = 0; round < 20; ++round)
    {
        rig.mouse.click(stepX(3), kPolarityY, alt);
        for (int s = 0; s < kMaxSteps; ++s)
            plus += rig.processor.sequencerData.stepValues[kShown][kLanePolarity][s].load() == 1.0f ? 1 : 0;
    }
    // An even draw gives about 320 ones. The bounds of 160 and 480 are wide enough that chance
    // will practically never cross them, yet a constant value or a strong bias fails.
    EXPECT_GT(plus, 20 * 32 / 4);
    EXPECT_LT(plus, 20 * 32 * 3 / 4);
    for (int s = 0; s < kMaxSteps; ++s)
        EXPECT_EQ(rig.processor.sequencerData.stepValues[kShown][kLaneType][s].load(), static_cast<float>(s % 6));
}

TEST(CanvasGestures, ReportsEditsOncePerEventAndOnlyWhenSomethingChanged)
{
    Rig rig(1.0f);
    rig.mouse.click(stepX(3), 44.0f + 35.0f, ctrl); // 32 steps in one press
    EXPECT_EQ(rig.edits, 1);
    // The step already holds 0.75 from the Ctrl-click, so this press writes nothing new and must
    // not be reported.
    rig.mouse.click(stepX(3), 44.0f + 35.0f); // the same level again
    rig.mouse.click(stepX(3), 189.0f);        // outside every lane
    rig.mouse.wheel(stepX(3), 190.0f, 1.0f);  // the gap between two lanes
    EXPECT_EQ(rig.edits, 1);
    // y 44 is level 1 and both steps stand at 0.75, so the press changes step 0 and the first drag
    // step 1. The repeated drag finds step 1 at 1 already: 1 + 2 = 3 reports.
    rig.mouse.down(stepX(0), 44.0f);
    rig.mouse.drag(stepX(1), 44.0f);
    rig.mouse.drag(stepX(1), 44.0f);
    rig.mouse.up();
    EXPECT_EQ(rig.edits, 3) << "the press and the first drag changed a level, the second drag nothing";
}

} // namespace
