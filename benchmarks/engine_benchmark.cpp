// Cost of the envelope engine's block callback, per stereo frame at 48 kHz in blocks of 512.
//
// Engine/<case>/avx2:<0|1> times processBlock and, interleaved in the same run, a baseline:
// a stereo multiply of the block by a precomputed envelope. The counters give both per
// frame and their ratio. EngineCallgrind/<case>/avx2:<0|1> runs a fixed number of blocks
// without timing, for scripts/callgrind_engine.sh, which counts instructions inside
// processBlock only. avx2:1 runs the engine's AVX2 loops where the processor has AVX2
// (what it runs by default), avx2:0 the plain ones (what a processor without it runs).
//
// EngineModes/mode:<0 sync, 1 MIDI, 2 audio>/input:<0 tone, 1 drum loop>/avx2:<0|1> times the
// engine alone in each trigger mode on the default pattern against the sync mode on the
// same blocks (the ratio), with no notes; EngineModesCallgrind runs the same blocks for
// scripts/callgrind_engine.sh --modes, which counts inside the engine's process call.

#include "engine/cpu_features.h"
#include "engine/envelope_engine.h"
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kCallgrindBlocks = 2000;

enum Case
{
    defaultPattern = 0,
    busyRising = 1,  // busy pattern, shape -100
    busyFalling = 2, // busy pattern, shape +100
    worst = 3        // busy pattern at 16/1, length 32, a transport jump every block
};

class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Rig
{
    explicit Rig(int which)
    {
        processor.setPlayHead(&transport);
        processor.prepareToPlay(kSampleRate, kBlock);
        buffer.setSize(2, kBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample(c, i, std::sin(0.01f * static_cast<float>(i + 7 * c)));
        envelope.resize(kBlock);
        for (int i = 0; i < kBlock; ++i)
            envelope[static_cast<size_t>(i)] = 0.5f + 0.5f * std::cos(0.003f * static_cast<float>(i));

        transport.info.setIsPlaying(true);
        transport.info.setBpm(120.0);
        jumps = which == worst;
        if (which == defaultPattern)
            return;

        auto& data = processor.sequencerData;
        for (int s = 0; s < morlane::kMaxSteps; ++s)
        {
            data.stepValues[0][morlane::kLaneLevel][s].store(0.25f + 0.75f * static_cast<float>(s % 5) / 4.0f);
            data.stepValues[0][morlane::kLanePolarity][s].store(static_cast<float>((s / 4) % 2));
            data.stepValues[0][morlane::kLaneDivisions][s].store(3.0f);
            data.stepValues[0][morlane::kLaneType][s].store(static_cast<float>(s % 4));
        }
        set(morlane::kParameter_EnvelopeShape, which == busyRising ? -100.0f : 100.0f);
        set(morlane::kParameter_EnvelopeLag, 1.0f);
        set(morlane::kParameter_SequencerRateN, which == worst ? 16.0f : 1.0f);
        set(morlane::kParameter_SequencerRateD, which == worst ? 1.0f : 32.0f);
    }

    void set(const juce::String& id, float plain)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }

    void process()
    {
        transport.info.setTimeInSamples(time);
        transport.info.setPpqPosition(static_cast<double>(time) / 24000.0);
        processor.processBlock(buffer, midi);
        time += jumps ? 3 * kBlock + 11 : kBlock;
    }

    void baseline()
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply(buffer.getWritePointer(c), envelope.data(), kBlock);
    }

    MorlaneTemplateAudioProcessor processor;
    Transport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> envelope;
    int64_t time = 0;
    bool jumps = false;
};

void Engine(benchmark::State& state)
{
    morlane::chooseAvx2Loops(state.range(1) != 0);
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i)
        rig->process();

    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0.0;
    double baselineSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        rig->process();
        const auto t1 = Clock::now();
        rig->baseline();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(rig->buffer.getReadPointer(0));
        const double engine = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += engine;
        baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(engine);
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_frame"] = engineSeconds * 1e9 / frames;
    state.counters["baseline_ns_per_frame"] = baselineSeconds * 1e9 / frames;
    state.counters["ratio"] = engineSeconds / baselineSeconds;
    state.counters["core_percent_at_48k"] = engineSeconds / frames * kSampleRate * 100.0;
}
BENCHMARK(Engine)->ArgNames({"case", "avx2"})->ArgsProduct({{0, 1, 2, 3}, {1, 0}})->UseManualTime();

void EngineCallgrind(benchmark::State& state)
{
    morlane::chooseAvx2Loops(state.range(1) != 0);
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(0)));
    for (auto _ : state)
        rig->process();
}
BENCHMARK(EngineCallgrind)
    ->ArgNames({"case", "avx2"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Iterations(kCallgrindBlocks);

// The same blocks while a window shows the audio behind the steps: the audio thread
// measures the peaks for it.
void EngineCallgrindWatched(benchmark::State& state)
{
    morlane::chooseAvx2Loops(state.range(1) != 0);
    auto rig = std::make_unique<Rig>(static_cast<int>(state.range(0)));
    rig->processor.editorContext().audioPeaks.watch(true);
    for (auto _ : state)
        rig->process();
}
BENCHMARK(EngineCallgrindWatched)
    ->ArgNames({"case", "avx2"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Iterations(kCallgrindBlocks);

// The engine alone, as the processor drives it in the cases above (a transport playing
// at 120 bpm from sample 0, the same stereo tone), in one trigger mode. The drum loop
// instead: a kick on every beat and hi-hats between, 30 dB down, copied into each block.
struct ModeRig
{
    ModeRig(int mode, bool drums)
    {
        engine.setPeaks(&peaks); // as the processor has it: no window watching
        engine.prepare(kSampleRate, kBlock);
        triggers.mode = static_cast<morlane::TriggerMode>(mode);
        buffer.setSize(2, kBlock);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample(c, i, std::sin(0.01f * static_cast<float>(i + 7 * c)));
        if (!drums)
            return;
        loop.assign(188 * kBlock, 0.0f); // two seconds, in whole blocks
        uint32_t noise = 1;
        for (size_t i = 0; i < loop.size(); ++i)
        {
            const float beat = static_cast<float>(i % 24000) / static_cast<float>(kSampleRate);
            const float eighth = static_cast<float>(i % 12000) / static_cast<float>(kSampleRate);
            noise = noise * 1664525u + 1013904223u;
            const float white = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
            loop[i] = std::exp(-beat / 0.08f) * std::sin(2.0f * 3.14159265f * 60.0f * beat) +
                      0.0316f * std::exp(-eighth / 0.015f) * white;
        }
    }

    void process()
    {
        if (!loop.empty())
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom(c, 0, loop.data() + time % static_cast<int64_t>(loop.size()), kBlock);
        const morlane::HostPosition host{true, static_cast<double>(time) / 24000.0, 120.0, static_cast<double>(time)};
        engine.process(buffer, 2, 2, host, values, triggers);
        time += kBlock;
    }

    morlane::SequencerData data;
    std::atomic<float> tempo{120.0f};
    std::atomic<int> step{0};
    morlane::EnvelopeEngine engine{data, tempo, step};
    morlane::AudioPeaks peaks;
    morlane::ParameterValues values = morlane::defaultParameterValues();
    morlane::TriggerSettings triggers;
    juce::AudioBuffer<float> buffer;
    std::vector<float> loop;
    int64_t time = 0;
};

void EngineModes(benchmark::State& state)
{
    morlane::chooseAvx2Loops(state.range(2) != 0);
    const bool drums = state.range(1) != 0;
    auto rig = std::make_unique<ModeRig>(static_cast<int>(state.range(0)), drums);
    auto sync = std::make_unique<ModeRig>(0, drums);
    using Clock = std::chrono::steady_clock;
    double modeSeconds = 0.0;
    double syncSeconds = 0.0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        rig->process();
        const auto t1 = Clock::now();
        sync->process();
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(rig->buffer.getReadPointer(0));
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        modeSeconds += seconds;
        syncSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_frame"] = modeSeconds * 1e9 / frames;
    state.counters["sync_ns_per_frame"] = syncSeconds * 1e9 / frames;
    state.counters["ratio_to_sync"] = modeSeconds / syncSeconds;
}
BENCHMARK(EngineModes)->ArgNames({"mode", "input", "avx2"})->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}})->UseManualTime();

void EngineModesCallgrind(benchmark::State& state)
{
    morlane::chooseAvx2Loops(state.range(2) != 0);
    auto rig = std::make_unique<ModeRig>(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        rig->process();
}
BENCHMARK(EngineModesCallgrind)
    ->ArgNames({"mode", "input", "avx2"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {1, 0}})
    ->Iterations(kCallgrindBlocks);
} // namespace
