// The envelope the window draws against what the plug-in plays.
#include "engine/parameter_table.h"
#include "engine/sequencer_rules.h"
#include "plugin/shell/processor.h"
#include "support/engine/fake_play_head.h"
#include "support/state/state_snapshot.h"
#include "ui/sequencer/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace morlane;

namespace
{
struct CurveCase
{
    const char* name;
    std::function<void(SequencerData&)> pattern; // pattern 1's steps and length
    float swing, shape, lagMs, depth;
    int denominator = 16;
    double tempo = 120.0;
};

void gate(SequencerData& data, int length)
{
    data.patternLength[0].store(static_cast<float>(length));
    for (int s = 0; s < kMaxSteps; ++s)
    {
        data.stepValues[0][kLaneLevel][s].store(s % 3 == 1 ? 0.0f : 1.0f);
        data.stepValues[0][kLaneType][s].store(5.0f);
    }
}

// Every shape, both polarities, all repeat counts and levels across the lane.
void busy(SequencerData& data, int length)
{
    data.patternLength[0].store(static_cast<float>(length));
    for (int s = 0; s < kMaxSteps; ++s)
    {
        data.stepValues[0][kLaneLevel][s].store(static_cast<float>((s * 7) % 12) / 11.0f);
        data.stepValues[0][kLanePolarity][s].store(static_cast<float>(s % 2));
        data.stepValues[0][kLaneDivisions][s].store(static_cast<float>((s / 2) % 4));
        data.stepValues[0][kLaneType][s].store(static_cast<float>(s % 6));
    }
}

// The envelope the window's canvas draws is what the plug-in applies: at every
// one of the curve's points, the gain equals the output of the processor's
// block callback on a constant input (played from the transport's start, as the
// host would), within 1e-4. The points are placed by their step, its swung
// width and the gain scale.
TEST(EnvelopeCurve, TheDrawnCurveIsTheGainTheEngineApplies)
{
    const CurveCase cases[] = {
        {"fresh pattern", [](auto& d) { d.setDefaults(); }, 50, 0, 5, 100},
        {"gate, swing 20", [](auto& d) { gate(d, 8); }, 20, 0, 5, 100},
        {"gate, swing 80, depth 200", [](auto& d) { gate(d, 8); }, 80, 0, 5, 200},
        {"busy, shape -100, lag 1 ms", [](auto& d) { busy(d, 12); }, 50, -100, 1, 100},
        {"busy, shape +100, lag 300 ms, depth 50", [](auto& d) { busy(d, 6); }, 62, 100, 300, 50},
        {"busy, odd length, swing 70, depth 0", [](auto& d) { busy(d, 5); }, 70, 30, 20, 0},
        {"one step at 1/32 and 174 bpm", [](auto& d) { busy(d, 1); }, 66, -40, 12, 150, 32, 174.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MorlaneTemplateAudioProcessor processor;
        c.pattern(processor.sequencerData);
        testing_support::setParameter(processor, kParameter_SequencerSwing, c.swing);
        testing_support::setParameter(processor, kParameter_EnvelopeShape, c.shape);
        testing_support::setParameter(processor, kParameter_EnvelopeLag, c.lagMs);
        testing_support::setParameter(processor, kParameter_EnvelopeDepth, c.depth);
        testing_support::setParameter(processor, kParameter_SequencerRateD, static_cast<float>(c.denominator));
        processor.hostTempo.store(static_cast<float>(c.tempo)); // as the host told it

        Morlane_Canvas canvas(processor.editorContext());
        canvas.setBounds(0, 42, 880, 272);
        canvas.setPlayStep(0);
        const auto& curve = canvas.getEnvelopeCurve();
        const auto& gain = curve.getGain();
        const auto& points = curve.getPoints();
        const int length = patternStepCount(processor.sequencerData.patternLength[0].load());
        ASSERT_FALSE(points.empty());
        ASSERT_EQ(gain.stepStarts.size(), static_cast<size_t>(length + 1));

        // The processor itself, on a constant input from the transport's start.
        morlane::test::FakePlayHead head;
        head.info.setIsPlaying(true);
        head.info.setBpm(c.tempo);
        processor.setPlayHead(&head);
        processor.prepareToPlay(gain.sampleRate, 1024);
        const auto total = gain.startSample + static_cast<long long>(gain.gain.size());
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, 1024);
        juce::MidiBuffer midi;
        for (long long time = 0; time < total; time += 1024)
        {
            head.info.setTimeInSamples(time);
            head.info.setPpqPosition(static_cast<double>(time) * c.tempo / (60.0 * gain.sampleRate));
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(channel), 1.0f, 1024);
            processor.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 1024);
        }

        const double swing = c.swing / 100.0;
        const float top = std::max(1.0f, c.depth / 100.0f);
        double worst = 0.0;
        for (const auto& point : points)
        {
            const auto heard = out[static_cast<size_t>(gain.startSample + point.sample)];
            worst = std::max(worst, std::abs(static_cast<double>(heard) - point.gain));
            const auto at = canvas.curvePointPosition(point);
            const double pairStart = 83.0 + 48.0 * (point.step / 2);
            const double stepX = pairStart + (point.step % 2 == 1 ? 48.0 * swing : 0.0);
            const double width = 48.0 * (point.step % 2 == 0 ? swing : 1.0 - swing);
            ASSERT_NEAR(at.x, stepX + point.position * width, 1e-3) << point.step;
            ASSERT_NEAR(at.y, 184.0 - 140.0 * point.gain / top, 1e-3);
        }
        EXPECT_LT(worst, 1e-4);
        // Enough points for a smooth line: at least two a pixel of the steps' width.
        EXPECT_GE(static_cast<int>(points.size()), 2 * 24 * length);
    }
}

} // namespace
