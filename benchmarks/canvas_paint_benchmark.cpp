// The step canvas is repainted by the editor's timer about 60 times a second
// while the window is open; these measure one paint into a software image.
//
// CanvasFullPaint paints everything (after the first paint the steps' ink is a
// picture that is copied into place, as when the envelope changed). CanvasEditPaint
// paints everything after one step's level changed, as while drawing, which renders
// that step's columns of the picture again. CanvasPlayStepTick paints what a move of
// the play step repaints (the old and the new play column) and, interleaved in the
// same run, a full paint as its baseline; the counters give both and their ratio.
// CanvasTimerTick is the window's 16 ms timer while a pattern plays with audio (1/16
// at 120 bpm, a tone through the pattern): what it asks to repaint (the slots of the
// audio measured since the last tick, and the play columns when the step moved) and
// that paint, against a full paint and a repaint of the whole Level lane in the same
// run; with triggers:1 the audio thread tells a trigger every 8 ticks, so a trigger's
// mark fades at every tick (its strip repainted too). Patterns: 0 busy (every shape,
// polarity and repeat count), 1 a plain gate (flat steps on and off, a few gates).
// CanvasCallgrind runs fixed numbers of paints without timing, for
// scripts/callgrind_canvas.sh.
#include "engine/audio_peaks.h"
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "ui/palette.h"
#include "ui/sequencer/canvas.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <vector>

namespace
{
constexpr int kLength = 27;

struct CanvasRig
{
    CanvasRig(int pattern, float windowScale)
        : canvas(processor.editorContext()), scale(windowScale),
          image(juce::Image::ARGB, juce::roundToInt(880 * scale), juce::roundToInt(272 * scale), true,
                juce::SoftwareImageType())
    {
        auto& lanes = processor.sequencerData.stepValues[0];
        for (int s = 0; s < morlane::kMaxSteps; ++s)
        {
            const bool busy = pattern == 0;
            lanes[morlane::kLaneLevel][s].store(busy ? static_cast<float>((s * 7) % 12) / 11.0f
                                                     : (s % 3 == 1 ? 0.0f : 1.0f));
            lanes[morlane::kLanePolarity][s].store(busy ? static_cast<float>(s % 2) : 1.0f);
            lanes[morlane::kLaneDivisions][s].store(busy ? static_cast<float>(s % 4) : 0.0f);
            lanes[morlane::kLaneType][s].store(busy ? static_cast<float>(s % 6) : (s % 4 == 3 ? 4.0f : 5.0f));
        }
        processor.sequencerData.patternLength[0].store(static_cast<float>(kLength));
        canvas.setColour(morlane::Morlane_Canvas::secondaryColourId, morlane::Colours::yellow);
        canvas.setBounds(0, 42, 880, 272);
        fullPaint(); // the fonts' first use
    }

    void fullPaint()
    {
        canvas.playStep = step;
        step = (step + 1) % kLength;
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        canvas.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }

    // What a canvas that repaints its whole Level lane on every tick would paint (the audio
    // and the envelope lie over that lane): the lane with the play columns through it.
    void lanePaint()
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.reduceClipRegion(juce::Rectangle<int>(83, 43, 770, 142));
        canvas.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }

    // A full paint after one step's level changed, as while drawing (a different step each time).
    void editPaint()
    {
        auto& level = processor.sequencerData.stepValues[0][morlane::kLaneLevel][step];
        level.store(1.0f - level.load());
        fullPaint();
    }

    // A full paint after every step changed, as after a preset load.
    void loadPaint()
    {
        for (auto& level : processor.sequencerData.stepValues[0][morlane::kLaneLevel])
            level.store(1.0f - level.load());
        fullPaint();
    }

    // What the window repaints when the play step moves on by one.
    void tick()
    {
        const int next = (step + 1) % kLength;
        const auto dirty = canvas.getPlayMoveArea(step, next);
        canvas.playStep = next;
        step = next;
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        g.reduceClipRegion(dirty);
        canvas.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelData());
    }

    MorlaneTemplateAudioProcessor processor;
    morlane::Morlane_Canvas canvas;
    float scale;
    juce::Image image;
    int step = 0;
};

float scaleOf(const benchmark::State& state)
{
    return static_cast<float>(state.range(0)) / 10.0f;
}

void CanvasFullPaint(benchmark::State& state)
{
    CanvasRig rig(static_cast<int>(state.range(1)), scaleOf(state));
    for (auto _ : state)
        rig.fullPaint();
}
BENCHMARK(CanvasFullPaint)
    ->ArgNames({"scale10", "pattern"})
    ->ArgsProduct({{10, 20}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void CanvasEditPaint(benchmark::State& state)
{
    CanvasRig rig(static_cast<int>(state.range(1)), scaleOf(state));
    for (auto _ : state)
        rig.editPaint();
}
BENCHMARK(CanvasEditPaint)
    ->ArgNames({"scale10", "pattern"})
    ->ArgsProduct({{10, 20}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The mean tick and the mean full paint of a run, and their ratio.
void reportTicks(benchmark::State& state, double tickSeconds, int ticks, double fullSeconds, int fulls)
{
    if (ticks == 0 || fulls == 0)
        return;
    state.counters["tick_us"] = tickSeconds / ticks * 1e6;
    state.counters["full_paint_us"] = fullSeconds / fulls * 1e6;
    state.counters["tick_per_full"] = (tickSeconds / ticks) / (fullSeconds / fulls);
}

void CanvasPlayStepTick(benchmark::State& state)
{
    CanvasRig rig(static_cast<int>(state.range(1)), scaleOf(state));
    using Clock = std::chrono::steady_clock;
    double tickSeconds = 0.0, fullSeconds = 0.0;
    int ticks = 0, fulls = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        rig.tick();
        const auto tickEnd = Clock::now();
        const double tick = std::chrono::duration<double>(tickEnd - start).count();
        state.SetIterationTime(tick);
        tickSeconds += tick;
        ++ticks;
        // The baseline, in the same run: a full paint after every eighth tick.
        if (ticks % 8 == 0)
        {
            const auto fullStart = Clock::now();
            rig.fullPaint();
            fullSeconds += std::chrono::duration<double>(Clock::now() - fullStart).count();
            ++fulls;
        }
    }
    reportTicks(state, tickSeconds, ticks, fullSeconds, fulls);
}
BENCHMARK(CanvasPlayStepTick)
    ->ArgNames({"scale10", "pattern"})
    ->ArgsProduct({{10, 20}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Records what the canvas asks to have repainted, as the window's peer would.
struct RepaintLog : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}
    juce::RectangleList<int> areas;
    bool all = false;
};

// A tone through a 16-step pattern at 1/16 and 120 bpm, as the audio thread measures its peaks
// for the window, one timer tick (16 ms at 48 kHz) at a time.
struct TonePlayer
{
    static constexpr int kTickSamples = 768;
    static constexpr int kStepSamples = 6000;

    explicit TonePlayer(MorlaneTemplateAudioProcessor& processor)
        : data(processor.sequencerData), peaks(processor.editorContext().audioPeaks)
    {
        peaks.watch(true); // as an open window does
    }

    // Plays one tick's samples; returns the step playing at its end.
    int play()
    {
        int count = 0;
        for (int i = 0; i < kTickSamples; ++i, ++sample)
        {
            const int step = static_cast<int>((sample / kStepSamples) % 16);
            if (count == 0 || runs[static_cast<size_t>(count - 1)].step != step)
                runs[static_cast<size_t>(count++)] = {step, i, 0};
            ++runs[static_cast<size_t>(count - 1)].length;
            progress[static_cast<size_t>(i)] =
                static_cast<float>(sample % kStepSamples) / static_cast<float>(kStepSamples);
            output[static_cast<size_t>(i)] = 0.5f * data.stepValues[0][morlane::kLaneLevel][step].load();
        }
        peaks.beginBlock(true, 0);
        peaks.measureInput(runs.data(), count, progress.data(), input.data(), input.data(), kTickSamples);
        peaks.measureOutput(runs.data(), count, progress.data(), output.data(), output.data(), kTickSamples);
        peaks.endBlock();
        return static_cast<int>((sample / kStepSamples) % 16);
    }

    const morlane::SequencerData& data;
    morlane::AudioPeaks& peaks;
    std::vector<morlane::StepRun> runs = std::vector<morlane::StepRun>(kTickSamples);
    std::vector<float> progress = std::vector<float>(kTickSamples), input = std::vector<float>(kTickSamples, 0.5f),
                       output = std::vector<float>(kTickSamples);
    long long sample = 0;
};

void CanvasTimerTick(benchmark::State& state)
{
    CanvasRig rig(static_cast<int>(state.range(1)), scaleOf(state));
    rig.processor.sequencerData.patternLength[0].store(16.0f);
    TonePlayer tone(rig.processor);
    const auto play = [&tone] { return tone.play(); };
    auto* log = new RepaintLog();
    rig.canvas.setCachedComponentImage(log); // owned by the canvas
    rig.canvas.setVisible(true);

    // A whole pass first, so that every slot has its audio.
    for (int i = 0; i < 16 * TonePlayer::kStepSamples / TonePlayer::kTickSamples + 1; ++i)
        rig.canvas.setPlayStep(play());
    rig.fullPaint();

    using Clock = std::chrono::steady_clock;
    double tickSeconds = 0.0, fullSeconds = 0.0, laneSeconds = 0.0;
    int ticks = 0, fulls = 0, fullRepaints = 0;
    double area = 0.0;
    for (auto _ : state)
    {
        const int step = play();
        if (state.range(2) != 0 && ticks % 8 == 0)
            rig.processor.lastTrigger.store(ticks);
        const auto start = Clock::now();
        log->areas.clear();
        log->all = false;
        rig.canvas.setPlayStep(step);
        {
            juce::Graphics g(rig.image);
            g.addTransform(juce::AffineTransform::scale(rig.scale));
            if (!log->all)
                g.reduceClipRegion(log->areas);
            if (log->all || !log->areas.isEmpty())
                rig.canvas.paintEntireComponent(g, true);
        }
        const double tick = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(tick);
        tickSeconds += tick;
        ++ticks;
        fullRepaints += log->all ? 1 : 0;
        for (const auto& r : log->areas)
            area += r.getWidth() * r.getHeight();
        if (ticks % 8 == 0)
        {
            const auto fullStart = Clock::now();
            rig.fullPaint();
            const auto laneStart = Clock::now();
            fullSeconds += std::chrono::duration<double>(laneStart - fullStart).count();
            rig.lanePaint();
            laneSeconds += std::chrono::duration<double>(Clock::now() - laneStart).count();
            ++fulls;
        }
    }
    reportTicks(state, tickSeconds, ticks, fullSeconds, fulls);
    if (ticks > 0 && fulls > 0)
    {
        state.counters["lane_paint_us"] = laneSeconds / fulls * 1e6;
        state.counters["tick_per_lane"] = (tickSeconds / ticks) / (laneSeconds / fulls);
        state.counters["area_share"] = area / ticks / (880.0 * 272.0);
        state.counters["full_repaints"] = fullRepaints;
    }
}
BENCHMARK(CanvasTimerTick)
    ->ArgNames({"scale10", "pattern", "triggers"})
    ->ArgsProduct({{10, 20}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A timer tick that finds nothing changed: the check of the shown pattern against the last full repaint.
void CanvasTickCheck(benchmark::State& state)
{
    CanvasRig rig(0, 1.0f);
    rig.canvas.setPlayStep(3);
    for (auto _ : state)
        rig.canvas.setPlayStep(3);
}
BENCHMARK(CanvasTickCheck)->Unit(benchmark::kNanosecond);

// For callgrind: kind 0 full paints, 1 ticks, 2 paints after an edit, 3 paints after every step
// changed; a run of n paints after the rig's first one.
void CanvasCallgrind(benchmark::State& state)
{
    CanvasRig rig(static_cast<int>(state.range(2)), static_cast<float>(state.range(1)) / 10.0f);
    const auto kind = state.range(0);
    for (auto _ : state)
    {
        if (kind == 1)
            rig.tick();
        else if (kind == 2)
            rig.editPaint();
        else if (kind == 3)
            rig.loadPaint();
        else
            rig.fullPaint();
    }
}
BENCHMARK(CanvasCallgrind)
    ->ArgNames({"kind", "scale10", "pattern"})
    ->ArgsProduct({{0, 1, 2, 3}, {10, 20}, {0, 1}})
    ->Iterations(kLength * 4);
BENCHMARK(CanvasCallgrind)
    ->ArgNames({"kind", "scale10", "pattern"})
    ->ArgsProduct({{0, 1, 2, 3}, {10, 20}, {0, 1}})
    ->Iterations(kLength * 8);
} // namespace
