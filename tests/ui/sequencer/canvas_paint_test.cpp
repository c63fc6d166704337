#include "canvas_context.h"
#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"
#include "support/ui/ui_events.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace morlane;

namespace
{
// The largest difference of any channel between two images of one size, and where it is.
struct PixelDifference
{
    int worst = 0;
    juce::Point<int> where;
};
PixelDifference worstDifference(const juce::Image& shown, const juce::Image& expected)
{
    PixelDifference result;
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto a = shown.getPixelAt(x, y);
            const auto b = expected.getPixelAt(x, y);
            const int d = std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                                    std::abs(a.getBlue() - b.getBlue()), std::abs(a.getAlpha() - b.getAlpha())});
            if (d > result.worst)
                result = {d, {x, y}};
        }
    return result;
}

// Colours compared with a small tolerance for anti-aliasing and rounding.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The colour at a point given in component pixels, read from an image painted at `scale`.
juce::Colour pixelAt(const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

struct PaintRig
{
    PaintRig()
    {
        canvas.setColour(Morlane_Canvas::secondaryColourId, Colours::yellow);
        canvas.setBounds(0, 42, 880, 272);
    }

    void setDenominator(float denominator)
    {
        auto* parameter = processor.parameters.getParameter(kParameter_SequencerRateD);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(denominator));
    }

    // The colour at a canvas point (design coordinates) of the canvas painted at a scale.
    juce::Colour at(float x, float y, float scale = 1.0f)
    {
        const auto image = testing_support::paintComponent(canvas, scale);
        return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

    testing_support::BareInstance processor;
    Morlane_Canvas canvas{canvasContextOf(processor)};
};

// Middle of the play marker above step s (the bar is at y 36, 12 pixels wide from x(s) + 5).
float markerX(int s)
{
    return 84.0f + 24.0f * static_cast<float>(s) + 11.0f;
}

class CanvasPaint : public ::testing::TestWithParam<float>
{
};

TEST_P(CanvasPaint, PlayMarkerFollowsThePlayStepWhileInsideTheLength)
{
    const float scale = GetParam();
    PaintRig rig;
    rig.processor.sequencerData.patternLength[0].store(4.0f);
    const struct
    {
        int playStep;
        int markedStep; // -1: no marker anywhere
    } cases[] = {{0, 0}, {3, 3}, {4, -1}, {5, -1}};
    for (auto c : cases)
    {
        SCOPED_TRACE(c.playStep);
        rig.canvas.playStep = c.playStep;
        const auto image = testing_support::paintComponent(rig.canvas, scale);
        for (int s = 0; s < 6; ++s)
        {
            const auto pixel = image.getPixelAt(static_cast<int>(markerX(s) * scale), static_cast<int>(36.2f * scale));
            EXPECT_EQ(pixel, s == c.markedStep ? Colours::white : juce::Colours::transparentBlack) << "step " << s;
        }
    }
}

TEST_P(CanvasPaint, EndMarkerIsFilledAboveTheLastActiveStep)
{
    const float scale = GetParam();
    PaintRig rig;
    // Inside the triangle, 1 pixel below its top edge, under its apex: x = 84 + 24 L - 13.
    auto inside = [](int length) { return 84.0f + 24.0f * static_cast<float>(length) - 13.0f; };
    for (int length : {1, 5, 32})
    {
        SCOPED_TRACE(length);
        rig.processor.sequencerData.patternLength[0].store(static_cast<float>(length));
        const auto image = testing_support::paintComponent(rig.canvas, scale);
        auto pixel = [&](float x)
        { return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(15.2f * scale)); };
        EXPECT_EQ(pixel(inside(length)), Colours::white);
        if (length != 1)
        {
            EXPECT_NE(pixel(inside(1)), Colours::white) << "the start marker is only outlined";
        }
        EXPECT_EQ(pixel(inside(length == 5 ? 8 : 5)), juce::Colours::transparentBlack);
    }
}

TEST_P(CanvasPaint, LevelLineSitsAtTheStepsLevel)
{
    const float scale = GetParam();
    PaintRig rig;
    auto& steps = rig.processor.sequencerData.stepValues[0];
    // Flat steps (type 5) at levels 0.5, 0.25 and 1: the 2-pixel line is centred on y = 44 + 140 (1 - level).
    const std::pair<int, float> levels[] = {{2, 0.5f}, {9, 0.25f}, {20, 1.0f}};
    for (auto [s, level] : levels)
        steps[kLaneLevel][s].store(level);
    const auto image = testing_support::paintComponent(rig.canvas, scale);
    for (auto [s, level] : levels)
    {
        SCOPED_TRACE(s);
        const float x = markerX(s);
        const float line = 44.0f + 140.0f * (1.0f - level);
        auto pixel = [&](float y)
        { return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale)); };
        EXPECT_EQ(pixel(line - 0.5f), Colours::yellow);
        EXPECT_EQ(pixel(line + 0.2f), Colours::yellow);
        EXPECT_EQ(pixel(line + 4.0f), Colours::darker);
        if (level < 1.0f)
        {
            EXPECT_EQ(pixel(line - 4.0f), Colours::darker);
        }
    }
}

// The playing step's column is lit by a band behind every lane, from the
// Level lane's top to the Type lane's bottom, and only while the step is
// inside the pattern; the columns beside it stay as they are. The band is the
// palette's faint white over the lane and over the window's background below
// it, each laid down as one opaque colour.
TEST_P(CanvasPaint, PlayBandLightsThePlayingColumnBehindEveryLane)
{
    const float scale = GetParam();
    PaintRig rig;
    rig.processor.sequencerData.patternLength[0].store(8.0f);
    const auto overLevelLane = Colours::darker.overlaidWith(Colours::darkWhite);
    const auto overBackground = Colours::background.overlaidWith(Colours::darkWhite);
    // Points of a step's column, relative to its cell's left edge, where no glyph is drawn.
    const struct
    {
        const char* where;
        float dx, y;
        bool levelLane;
    } points[] = {{"Level lane", 3.0f, 150.0f, true}, {"below the Level lane", 3.0f, 190.0f, false},
                  {"Polarity", 3.0f, 200.0f, false},  {"Divisions", 2.0f, 224.0f, false},
                  {"Type", 2.0f, 250.0f, false},      {"Type lane's bottom", 3.0f, 263.5f, false}};
    for (const int playStep : {3, 8})
    {
        rig.canvas.playStep = playStep;
        const auto image = testing_support::paintComponent(rig.canvas, scale);
        for (const int s : {2, 3, 4})
            for (const auto& point : points)
            {
                SCOPED_TRACE(juce::String(point.where) + ", step " + juce::String(s) + ", playing " +
                             juce::String(playStep));
                const auto pixel = pixelAt(image, scale, 84.0f + 24.0f * static_cast<float>(s) + point.dx, point.y);
                const bool lit = s == playStep;
                const auto expected = point.levelLane ? (lit ? overLevelLane : Colours::darker)
                                                      : (lit ? overBackground : juce::Colours::transparentBlack);
                EXPECT_TRUE(near(pixel, expected, 2)) << pixel.toDisplayString(true);
            }
    }
}

// Steps at or past the length are dimmed in every lane, not only in the
// number row: their outline, glyphs, repeat counts and icons are drawn at a
// fraction of the lane colour.
TEST_P(CanvasPaint, StepsPastTheLengthAreDimmedInEveryLane)
{
    const float scale = GetParam();
    PaintRig rig;
    rig.processor.sequencerData.patternLength[0].store(8.0f);
    for (int s = 0; s < kMaxSteps; ++s)
        rig.processor.sequencerData.stepValues[0][kLaneLevel][s].store(0.5f); // flat at 0.5: a line at y 114
    rig.canvas.playStep = 20;                                                 // no band in the way
    const auto image = testing_support::paintComponent(rig.canvas, scale);
    const auto dimYellow = Colours::yellow.withMultipliedAlpha(0.3f);

    const auto maxAlphaIn = [&](int s, float top, float bottom)
    {
        int alpha = 0;
        const float x = 84.0f + 24.0f * static_cast<float>(s);
        for (int px = static_cast<int>(x * scale); px < static_cast<int>((x + 22.0f) * scale); ++px)
            for (int py = static_cast<int>(top * scale); py < static_cast<int>(bottom * scale); ++py)
                alpha = std::max(alpha, static_cast<int>(image.getPixelAt(px, py).getAlpha()));
        return alpha;
    };
    for (const int s : {0, 7, 8, 31})
    {
        SCOPED_TRACE(s);
        const bool active = s < 8;
        const float x = 84.0f + 24.0f * static_cast<float>(s);
        const auto line = pixelAt(image, scale, x + 11.0f, 114.2f);
        EXPECT_TRUE(near(line, active ? Colours::yellow : Colours::darker.overlaidWith(dimYellow), 3))
            << "Level outline " << line.toDisplayString(true);
        const int full = 255;
        const int dim = juce::roundToInt(0.3f * 255.0f);
        for (const auto& [lane, top, bottom] :
             {std::tuple{"Polarity", 196.0f, 212.0f}, std::tuple{"Divisions", 222.0f, 238.0f},
              std::tuple{"Type", 248.0f, 264.0f}})
        {
            const int alpha = maxAlphaIn(s, top, bottom);
            EXPECT_NEAR(alpha, active ? full : dim, 3) << lane;
        }
    }
}

// The envelope heard is drawn in the primary colour where it parts from the
// outline: with swing 80 the long first step of each pair runs on at its level
// over the second step's cell, whose outline lies at the lane's bottom, and
// falls at the swung edge; under the outline, where the two agree, the outline
// shows unchanged.
TEST_P(CanvasPaint, TheEnvelopeLineShowsWhereTheSwingMovesTheSteps)
{
    const float scale = GetParam();
    PaintRig rig;
    rig.canvas.setColour(Morlane_Canvas::primaryColourId, Colours::blue);
    auto& data = rig.processor.sequencerData;
    data.patternLength[0].store(8.0f);
    for (int s = 0; s < kMaxSteps; ++s)
        data.stepValues[0][kLaneLevel][s].store(s % 2 == 0 ? 1.0f : 0.0f);
    testing_support::setParameter(rig.processor, kParameter_SequencerSwing, 80.0f);
    rig.canvas.playStep = 20;
    rig.canvas.setPlayStep(20);
    const auto bluish = [](juce::Colour c) { return c.getBlue() > c.getRed() + 40; };

    const auto image = testing_support::paintComponent(rig.canvas, scale);
    // Step 2's cell (x 108 to 130): the envelope is at full level until x 121.4, then falls.
    const float top = 44.0f + 0.3f / scale;
    EXPECT_TRUE(bluish(pixelAt(image, scale, 114.0f, top))) << pixelAt(image, scale, 114.0f, top).toDisplayString(true);
    EXPECT_FALSE(bluish(pixelAt(image, scale, 126.0f, top)));
    // Step 1's own cell: the outline at full level, yellow as always.
    EXPECT_EQ(pixelAt(image, scale, 95.0f, 44.2f), Colours::yellow);

    rig.canvas.showEnvelope = false;
    const auto hidden = testing_support::paintComponent(rig.canvas, scale);
    EXPECT_FALSE(bluish(pixelAt(hidden, scale, 114.0f, top))) << "hidden";
}

// The audio behind the steps: for every slot the input's level in the dark
// tone and the output's over it in the primary dim tone, from the lane's
// bottom, under the outline; nothing where nothing was measured, and nothing
// while the layer is hidden.
TEST_P(CanvasPaint, TheAudioShowsBehindTheSteps)
{
    const float scale = GetParam();
    PaintRig rig;
    rig.canvas.setColour(Morlane_Canvas::primaryDimColourId, Colours::darkBlue);
    auto& peaks = rig.processor.audioPeaks;
    peaks.watch(true); // as an open window does
    rig.processor.sequencerData.patternLength[0].store(8.0f);
    // Step 3 (slots 48 to 63): input at half scale, the output at a quarter in its first half.
    const int n = 64 * 16;
    const StepRun run{3, 0, n};
    std::vector<float> progress(n), in(n, 0.5f), out(n, 0.0f);
    for (size_t i = 0; i < progress.size(); ++i)
    {
        progress[i] = static_cast<float>(i) / static_cast<float>(n);
        out[i] = i < progress.size() / 2 ? 0.25f : 0.0f;
    }
    peaks.beginBlock(true, 0);
    peaks.measureInput(&run, 1, progress.data(), in.data(), in.data(), n);
    peaks.measureOutput(&run, 1, progress.data(), out.data(), out.data(), n);
    peaks.endBlock();
    rig.canvas.playStep = 20;
    rig.canvas.setPlayStep(20);

    const auto image = testing_support::paintComponent(rig.canvas, scale);
    const float x = 84.0f + 24.0f * 3.0f; // step 4's cell
    const auto inputTone = Colours::dark;
    const auto bothTones = Colours::dark.overlaidWith(Colours::darkBlue);
    EXPECT_TRUE(near(pixelAt(image, scale, x + 4.0f, 184.0f - 10.0f), bothTones, 3));
    EXPECT_TRUE(near(pixelAt(image, scale, x + 4.0f, 184.0f - 50.0f), inputTone, 3));
    EXPECT_TRUE(near(pixelAt(image, scale, x + 18.0f, 184.0f - 10.0f), inputTone, 3));
    EXPECT_EQ(pixelAt(image, scale, x + 4.0f, 184.0f - 80.0f), Colours::darker) << "above the input's level";
    EXPECT_EQ(pixelAt(image, scale, x + 24.0f + 4.0f, 184.0f - 10.0f), Colours::darker) << "step 5: nothing";

    rig.canvas.showAudio = false;
    const auto hidden = testing_support::paintComponent(rig.canvas, scale);
    EXPECT_EQ(pixelAt(hidden, scale, x + 4.0f, 184.0f - 10.0f), Colours::darker) << "hidden";
}

// A play-step tick repaints only the old and the new play column, skipping
// every part that cannot reach them: what it leaves on screen must be what a
// full paint shows. A busy pattern with every shape, repeat count and polarity,
// the envelope and the audio, for neighbouring columns, columns apart and the
// wrap from the last active step to the first.
TEST_P(CanvasPaint, APlayStepTickLeavesWhatAFullPaintShows)
{
    const float scale = GetParam();
    PaintRig rig;
    auto& data = rig.processor.sequencerData;
    for (int s = 0; s < kMaxSteps; ++s)
    {
        data.stepValues[0][kLaneLevel][s].store(static_cast<float>((s * 7) % 12) / 11.0f);
        data.stepValues[0][kLanePolarity][s].store(static_cast<float>(s % 2));
        data.stepValues[0][kLaneDivisions][s].store(static_cast<float>(s % 4));
        data.stepValues[0][kLaneType][s].store(static_cast<float>((s / 2) % 6));
    }
    data.patternLength[0].store(27.0f);
    rig.canvas.setColour(Morlane_Canvas::primaryColourId, Colours::darkBlue);
    auto& peaks = rig.processor.audioPeaks;
    peaks.watch(true); // as an open window does
    std::vector<float> progress(64), level(64);
    for (size_t i = 0; i < progress.size(); ++i)
    {
        progress[i] = static_cast<float>(i) / 64.0f;
    }
    for (int s = 0; s < 27; ++s)
    {
        const StepRun one{s, 0, 64};
        for (size_t i = 0; i < level.size(); ++i)
            level[i] = 0.2f + 0.6f * static_cast<float>((static_cast<size_t>(s) * 37 + i * 5) % 100) / 100.0f;
        peaks.beginBlock(true, 0);
        peaks.measureInput(&one, 1, progress.data(), level.data(), level.data(), 64);
        peaks.measureOutput(&one, 1, progress.data(), level.data(), level.data(), 64);
        peaks.endBlock();
    }
    rig.canvas.setPlayStep(0); // builds the envelope

    for (const auto& [from, to] : {std::pair{3, 4}, std::pair{4, 5}, std::pair{9, 17}, std::pair{26, 0}})
    {
        SCOPED_TRACE(juce::String(from) + " to " + juce::String(to));
        rig.canvas.playStep = from;
        auto ticked = testing_support::paintComponent(rig.canvas, scale);
        const auto area = rig.canvas.getPlayMoveArea(from, to);
        rig.canvas.playStep = to;
        {
            // As the window's peer does: the dirty area cleared, then painted with the clip on it.
            for (const auto& r : area)
                ticked.clear((r.toFloat() * scale).getSmallestIntegerContainer());
            juce::Graphics g(ticked);
            g.addTransform(juce::AffineTransform::scale(scale));
            g.reduceClipRegion(area);
            rig.canvas.paintEntireComponent(g, true);
        }
        const auto full = testing_support::paintComponent(rig.canvas, scale);
        const auto [worst, where] = worstDifference(ticked, full);
        EXPECT_LE(worst, 2) << "at " << where.toString() << " (image pixels)";
    }
}

// The steps' ink is drawn again only where it changed: after every kind of
// edit, what the canvas shows is what a canvas opened afresh on the same
// pattern shows. Each edit changes what a neighbouring step draws too (where
// the outline continues, the end marker, the dimming past the length).
TEST_P(CanvasPaint, AfterEachEditItShowsWhatAFreshCanvasShows)
{
    const float scale = GetParam();
    PaintRig rig;
    auto& data = rig.processor.sequencerData;
    auto& steps = data.stepValues[0];
    for (int s = 0; s < kMaxSteps; ++s)
    {
        steps[kLaneLevel][s].store(static_cast<float>((s * 5) % 11) / 10.0f);
        steps[kLanePolarity][s].store(static_cast<float>(s % 2));
        steps[kLaneDivisions][s].store(static_cast<float>((s / 3) % 4));
        steps[kLaneType][s].store(static_cast<float>((s * 7) % 6));
    }
    data.patternLength[0].store(20.0f);
    rig.canvas.playStep = 30;
    testing_support::paintComponent(rig.canvas, scale);

    const struct
    {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"a level (the next step's outline starts there)", [&] { steps[kLaneLevel][6].store(0.95f); }},
        {"a step made flat", [&] { steps[kLaneType][11].store(5.0f); }},
        {"a polarity, a count and a type in one",
         [&]
         {
             steps[kLanePolarity][3].store(1.0f - steps[kLanePolarity][3].load());
             steps[kLaneDivisions][17].store(2.6f);
             steps[kLaneType][31].store(2.0f);
         }},
        {"the length made shorter", [&] { data.patternLength[0].store(9.0f); }},
        {"the length made longer", [&] { data.patternLength[0].store(26.0f); }},
        {"the first step", [&] { steps[kLaneLevel][0].store(0.0f); }},
        {"the lane colour", [&] { rig.canvas.setColour(Morlane_Canvas::secondaryColourId, Colours::blue); }},
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.name);
        e.edit();
        const auto shown = testing_support::paintComponent(rig.canvas, scale);
        Morlane_Canvas fresh(canvasContextOf(rig.processor));
        fresh.setColour(Morlane_Canvas::secondaryColourId, rig.canvas.findColour(Morlane_Canvas::secondaryColourId));
        fresh.setBounds(rig.canvas.getBounds());
        fresh.playStep = rig.canvas.playStep;
        const auto expected = testing_support::paintComponent(fresh, scale);
        const auto [worst, where] = worstDifference(shown, expected);
        // Within the rounding of drawing an edge clipped at a different place.
        EXPECT_LE(worst, 2) << "at " << where.toString() << " (image pixels)";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowScales, CanvasPaint, ::testing::Values(1.0f, 2.0f));

TEST(CanvasPaint, GroupLinesFollowTheDenominator)
{
    // At scale 2 each 1-pixel line covers exactly two pixel columns, so its colour shows unblended.
    const struct
    {
        float denominator;
        int group;
    } cases[] = {{1, 4}, {16, 4}, {3, 3}, {12, 3}, {5, 5}, {10, 5}, {7, 7}, {14, 7}, {15, 3}, {32, 4}};
    PaintRig rig;
    for (auto c : cases)
    {
        SCOPED_TRACE(c.denominator);
        rig.setDenominator(c.denominator);
        const auto image = testing_support::paintComponent(rig.canvas, 2.0f);
        for (int k = 0; k <= 32; ++k)
        {
            const int column = 2 * (83 + 24 * k) - 1;
            const bool strong = k % c.group == 0 || k == 32;
            EXPECT_EQ(image.getPixelAt(column, 2 * 190), strong ? Colours::light : Colours::dark) << "line " << k;
        }
    }
}

// A play-step tick repaints the play marker's row without the step numbers above it, so their
// digits must keep clear of it: no number pixel at or below y = gridY - 9 = 35.
TEST(CanvasPaint, StepNumbersKeepClearOfThePlayMarkersRow)
{
    PaintRig rig;
    rig.canvas.playStep = 100; // no marker
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        const auto image = testing_support::paintComponent(rig.canvas, scale);
        int lowest = 0;
        for (int step = 0; step < kMaxSteps; ++step)
        {
            const float cell = 84.0f + 24.0f * static_cast<float>(step);
            for (int y = 0; y < static_cast<int>(40.0f * scale); ++y)
                for (int x = static_cast<int>((cell + 1.0f) * scale); x < static_cast<int>((cell + 21.0f) * scale); ++x)
                    if (image.getPixelAt(x, y).getAlpha() > 0)
                        lowest = std::max(lowest, y);
        }
        EXPECT_LT(static_cast<float>(lowest + 1) / scale, 35.0f) << "scale " << scale;
    }
}

TEST(CanvasPaint, StepNumbersShowTheLength)
{
    PaintRig rig;
    rig.processor.sequencerData.patternLength[0].store(1.0f);
    const auto image = testing_support::paintComponent(rig.canvas, 2.0f);
    // The brightest pixel of a step number's cell is its text colour.
    auto brightest = [&](int s)
    {
        juce::Colour best;
        for (int x = 2 * (84 + 24 * s); x < 2 * (84 + 24 * s + 22); ++x)
            for (int y = 2 * 19; y < 2 * 39; ++y)
            {
                const auto c = image.getPixelAt(x, y);
                if (c.getAlpha() == 255 && c.getBrightness() > best.getBrightness())
                    best = c;
            }
        return best;
    };
    EXPECT_EQ(brightest(0), Colours::white);
    EXPECT_EQ(brightest(1), Colours::grey);
    EXPECT_EQ(brightest(31), Colours::grey);
}

// Records what the canvas asks to have repainted.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        log << "all ";
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        log << area.toString() << " ";
        return true;
    }
    void releaseResources() override {}
    juce::String take() { return std::exchange(log, {}).trim(); }
    juce::String log;
};

TEST(CanvasPaint, TimerTicksRepaintOnlyWhatChanged)
{
    PaintRig rig;
    auto* recorder = new RepaintRecorder();
    rig.canvas.setCachedComponentImage(recorder); // owned by the canvas from here
    rig.canvas.setVisible(true);
    recorder->take();
    rig.canvas.setPlayStep(0);
    EXPECT_EQ(recorder->take(), "all") << "the first tick draws everything";
    rig.canvas.setPlayStep(0);
    EXPECT_EQ(recorder->take(), "") << "nothing moved, nothing changed";
    rig.canvas.setPlayStep(1);
    EXPECT_EQ(recorder->take(), "84 36 46 228") << "the old and the new play column, as one area";
    EXPECT_EQ(rig.canvas.playStep, 1);
    rig.canvas.setPlayStep(9);
    EXPECT_EQ(recorder->take(), "108 36 22 228 300 36 22 228") << "columns apart: two areas";
    rig.canvas.setPlayStep(1);
    recorder->take();

    rig.processor.sequencerData.stepValues[0][kLaneType][30].store(2.0f); // e.g. a menu command
    rig.canvas.setPlayStep(1);
    EXPECT_EQ(recorder->take(), "all");
    rig.processor.sequencerData.patternLength[0].store(9.0f); // e.g. a preset load
    rig.canvas.setPlayStep(2);
    EXPECT_EQ(recorder->take(), "all");
    rig.processor.sequencerData.stepValues[1][kLaneLevel][0].store(0.0f); // a pattern not shown
    rig.canvas.setPlayStep(2);
    EXPECT_EQ(recorder->take(), "");
    rig.setDenominator(3.0f);
    EXPECT_EQ(recorder->take(), "all");
    rig.canvas.setPlayStep(2);
    EXPECT_EQ(recorder->take(), "all") << "the denominator is part of what is shown";
}

// New peaks of the audio repaint only their slots, between the levels shown
// before and after, not the whole lane.
TEST(CanvasPaint, NewAudioRepaintsOnlyItsSlots)
{
    PaintRig rig;
    auto& peaks = rig.processor.audioPeaks;
    peaks.watch(true); // as an open window does
    auto* recorder = new RepaintRecorder();
    rig.canvas.setCachedComponentImage(recorder);
    rig.canvas.setVisible(true);
    rig.canvas.setPlayStep(0);
    recorder->take();

    // Slot 5 of step 2 (x 114.5 to 116), at half scale in and out.
    const StepRun run{1, 0, 2};
    const float progress[] = {5.5f / 16.0f, 5.6f / 16.0f};
    const float level[] = {0.5f, 0.5f};
    peaks.beginBlock(true, 0);
    peaks.measureInput(&run, 1, progress, level, level, 2);
    peaks.measureOutput(&run, 1, progress, level, level, 2);
    peaks.endBlock();
    rig.canvas.setPlayStep(0);
    const auto area = juce::Rectangle<int>::fromString(recorder->take());
    EXPECT_LE(area.getWidth(), 5) << area.toString();
    EXPECT_GE(area.getX(), 83 + 24 + 5);
    EXPECT_LE(area.getRight(), 83 + 24 + 11);
    EXPECT_GE(area.getY(), 112) << "from the level shown, 0.5 at y 114";
    EXPECT_LE(area.getBottom(), 186);
    rig.canvas.setPlayStep(0);
    EXPECT_EQ(recorder->take(), "") << "nothing new";
}

TEST(CanvasPaint, SurvivesDamagedValues)
{
    PaintRig rig;
    auto& steps = rig.processor.sequencerData.stepValues[0];
    steps[kLaneLevel][0].store(std::numeric_limits<float>::quiet_NaN());
    steps[kLaneType][1].store(1.0e30f);
    steps[kLaneDivisions][2].store(-1.0e30f);
    rig.processor.sequencerData.patternLength[0].store(std::numeric_limits<float>::quiet_NaN());
    rig.canvas.playStep = 1000;
    const auto image = testing_support::paintComponent(rig.canvas, 2.0f);
    EXPECT_EQ(image.getPixelAt(2 * 95, 2 * 150), Colours::darker);
}
} // namespace
