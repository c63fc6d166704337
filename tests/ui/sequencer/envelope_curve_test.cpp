/*
 * Checks when the canvas renders its envelope curve again, using the gain buffer as evidence. A
 * known pattern is written to a bare processor and a canvas is built on it. Each check then
 * changes one input, moves the play step and looks for a different buffer address or size. The
 * checks share one processor and canvas, so every change stays in force for those after it.
 */
#include "canvas_context.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_data.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"
#include "ui/sequencer/canvas.h"

#include <gtest/gtest.h>

#include <utility>

using namespace morlane;

namespace
{
void gate(SequencerData& data, int length)
{
    data.patternLength[0].store(static_cast<float>(length));
    for (int s = 0; s < kMaxSteps; ++s)
    {
        // Steps 1, 4, 7 and so on get level 0 and the others 1, so steps 0 and 3 start at 1 and
        // the later writes to them are real changes.
        data.stepValues[0][kLaneLevel][s].store(s % 3 == 1 ? 0.0f : 1.0f);
        data.stepValues[0][kLaneType][s].store(5.0f);
    }
}

// Only a change of what the envelope depends on renders it again: the pattern
// shown, its steps and length, the swing, shape, lag, depth and rate, and the
// tempo; a play step moving on does not.
TEST(EnvelopeCurve, RendersAgainOnlyWhenWhatItShowsChanged)
{
    testing_support::BareInstance processor;
    gate(processor.sequencerData, 8);
    auto& tempo = processor.hostTempo;
    Morlane_Canvas canvas(canvasContextOf(processor));
    canvas.setPlayStep(0);
    const auto* rendered = canvas.getEnvelopeCurve().getGain().gain.data();
    // Ends on step 2, so the next call's move to 1 is again a real move.
    const auto renders = [&]
    {
        const auto* before = canvas.getEnvelopeCurve().getGain().gain.data();
        const auto size = canvas.getEnvelopeCurve().getGain().gain.size();
        canvas.setPlayStep(1);
        canvas.setPlayStep(2);
        return canvas.getEnvelopeCurve().getGain().gain.data() != before ||
               canvas.getEnvelopeCurve().getGain().gain.size() != size;
    };
    // Two null pointers would compare equal and pass for an unchanged curve.
    ASSERT_NE(rendered, nullptr);
    EXPECT_FALSE(renders()) << "only the play step moved";
    processor.sequencerData.stepValues[0][kLaneLevel][3].store(0.5f);
    EXPECT_TRUE(renders()) << "a step";
    processor.sequencerData.patternLength[0].store(6.0f);
    EXPECT_TRUE(renders()) << "the length";
    // Naming std::pair in the first entry lets the list's element type be deduced for the bare
    // braces after it.
    for (const auto& [id, value] : {std::pair{&kParameter_SequencerSwing, 60.0f},
                                    {&kParameter_EnvelopeShape, 20.0f},
                                    {&kParameter_EnvelopeLag, 40.0f},
                                    {&kParameter_EnvelopeDepth, 150.0f},
                                    {&kParameter_SequencerRateN, 3.0f}})
    {
        testing_support::setParameter(processor, *id, value);
        EXPECT_TRUE(renders()) << id->toStdString();
    }
    tempo = 96.0f;
    EXPECT_TRUE(renders()) << "the tempo";
    processor.sequencerData.stepValues[3][kLaneLevel][0].store(0.0f);
    EXPECT_FALSE(renders()) << "a pattern not shown";
    canvas.showEnvelope = false;
    processor.sequencerData.stepValues[0][kLaneLevel][0].store(0.0f);
    EXPECT_FALSE(renders()) << "hidden, it is not rendered";
}
} // namespace
