// The step canvas is repainted by the editor's timer about 60 times a second
// while the window is open; these measure one paint into a software image.
#include "engine/parameter_table.h"
#include "plugin/processor.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct BusyCanvas
{
    BusyCanvas() : canvas(processor.parameters, morlane::kParameter_PatternNumber, morlane::kParameter_SequencerRateD)
    {
        // Every shape, polarity and repeat count, with levels all over the lane.
        auto& pattern = processor.sequencerData.stepValues[0];
        for (int s = 0; s < morlane::kMaxSteps; ++s)
        {
            pattern[morlane::kLaneLevel][s].store(static_cast<float>((s * 7) % 12) / 11.0f);
            pattern[morlane::kLanePolarity][s].store(static_cast<float>(s % 2));
            pattern[morlane::kLaneDivisions][s].store(static_cast<float>(s % 4));
            pattern[morlane::kLaneType][s].store(static_cast<float>(s % 6));
        }
        processor.sequencerData.patternLength[0].store(27.0f);
        canvas.sequencerData = &processor.sequencerData;
        canvas.setColour(morlane::Morlane_Canvas::secondaryColourId, morlane::Colours::yellow);
        canvas.setBounds(0, 42, 880, 272);
    }

    MorlaneTemplateAudioProcessor processor;
    morlane::Morlane_Canvas canvas;
};

// The whole canvas into a window-sized image, as the timer's full repaint does.
void BM_CanvasFullPaint(benchmark::State& state)
{
    BusyCanvas busy;
    const float scale = static_cast<float>(state.range(0)) / 10.0f;
    juce::Image image(juce::Image::ARGB, juce::roundToInt(880 * scale), juce::roundToInt(272 * scale), true,
                      juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        busy.canvas.playStep = step;
        step = (step + 1) % 27;
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        busy.canvas.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
BENCHMARK(BM_CanvasFullPaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

// Only the old and the new play marker's strips, as setPlayStep asks for.
void BM_CanvasPlayMarkerPaint(benchmark::State& state)
{
    BusyCanvas busy;
    const float scale = static_cast<float>(state.range(0)) / 10.0f;
    juce::Image image(juce::Image::ARGB, juce::roundToInt(880 * scale), juce::roundToInt(272 * scale), true,
                      juce::SoftwareImageType());
    int step = 0;
    for (auto _ : state)
    {
        const int next = (step + 1) % 27;
        juce::RectangleList<int> dirty(busy.canvas.getPlayMarkerArea(step));
        dirty.add(busy.canvas.getPlayMarkerArea(next));
        busy.canvas.playStep = next;
        step = next;
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.reduceClipRegion(dirty);
        busy.canvas.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }
}
BENCHMARK(BM_CanvasPlayMarkerPaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);
// A timer tick that finds nothing changed: the check of the shown pattern against the last full repaint.
void BM_CanvasTickCheck(benchmark::State& state)
{
    BusyCanvas busy;
    busy.canvas.setPlayStep(3);
    for (auto _ : state)
        busy.canvas.setPlayStep(3);
}
BENCHMARK(BM_CanvasTickCheck)->Unit(benchmark::kNanosecond);
} // namespace
