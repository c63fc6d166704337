#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/ui/ui_events.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

using namespace morlane;

namespace
{
struct PaintRig
{
    PaintRig()
    {
        canvas.sequencerData = &processor.sequencerData;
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
    Morlane_Canvas canvas{processor.parameters, kParameter_PatternNumber, kParameter_SequencerRateD};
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
    EXPECT_EQ(recorder->take(), "88 35 14 3 112 35 14 3") << "the old and the new play marker";
    EXPECT_EQ(rig.canvas.playStep, 1);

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

TEST(CanvasPaint, PaintsNothingWithoutDataAndSurvivesDamagedValues)
{
    PaintRig rig;
    rig.canvas.sequencerData = nullptr;
    const auto empty = testing_support::paintComponent(rig.canvas);
    EXPECT_EQ(empty.getPixelAt(400, 100), juce::Colours::transparentBlack);

    rig.canvas.sequencerData = &rig.processor.sequencerData;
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
