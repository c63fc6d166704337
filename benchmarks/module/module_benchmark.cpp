// What a host pays for the plug-in module, beside the framework's plainest
// plug-in (the gain fixture in benchmarks/gain_fixture): both are loaded from
// their VST3 bundles and driven through the raw VST3 interfaces as a host
// drives them, at 48 kHz with 512-sample blocks announced and sent.
//
// ModuleMemory/module:M/instances:N creates N instances (component and
// controller, connected, processing set up, active and processing, a few
// blocks played) and reports the heap and the resident memory they take per
// instance, and the time to create and prepare one.
//
// ModuleProcess/module:M/case:C times IAudioProcessor::process per frame.
// ModuleCallgrind/module:M/case:C plays a fixed number of blocks for
// scripts/callgrind_module.sh, which counts the instructions inside the
// module's process call.
//
// module 0 is the gain fixture, 1 the plug-in, 2 another build's plug-in (for
// example the code before a change), the VST3 bundle that PULSANE_BASELINE_VST3
// names in the environment, skipped without it. The cases (the plug-in's; the
// fixture plays the same audio in each): 0 the default pattern, 1 and 2 a busy
// pattern (every step type, 4 repeats, 1/32, lag 1 ms) at shape -100 and +100,
// 3 the busy pattern at 16/1 with a transport jump every block, 4 and 5 the
// default pattern in the MIDI trigger mode (no notes come) and in the audio
// trigger mode (the input's transients listened to; the sine has none). A build
// without the trigger modes plays 4 and 5 as 0.

#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double kRate = 48000.0;
constexpr int32 kBlock = 512;
constexpr int kCallgrindBlocks = 2000;

enum Module
{
    gainFixture = 0,
    plugin = 1,
    baseline = 2
};

enum Case
{
    defaultPattern = 0,
    busyRising = 1,
    busyFalling = 2,
    worst = 3,
    midiMode = 4,
    audioMode = 5
};

juce::File bundleOf(int module)
{
    if (module == baseline)
    {
        const char* named = std::getenv("PULSANE_BASELINE_VST3");
        return named != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(named) : juce::File();
    }
    // The binary inside the bundle: <bundle>/Contents/x86_64-linux/<name>.so
    const juce::File binary(module == plugin ? PULSANE_BUILT_VST3_MODULE : PULSANE_GAIN_FIXTURE_MODULE);
    return binary.getParentDirectory().getParentDirectory().getParentDirectory();
}

// Loaded once and kept loaded for the life of the process: unloaded at exit, a
// module would shut its framework down after the host's. The baseline is loaded
// only when a case asks for it.
host::Vst3Module& moduleOf(int module)
{
    static auto* fixture = new host::Vst3Module(bundleOf(gainFixture));
    static auto* product = new host::Vst3Module(bundleOf(plugin));
    if (module == baseline)
    {
        static auto* other = new host::Vst3Module(bundleOf(baseline));
        return *other;
    }
    return module == plugin ? *product : *fixture;
}

// The plug-in's state for a case: the busy pattern in pattern 1 and the
// parameters the case names, as the plug-in's own state document.
juce::MemoryBlock stateFor(int which)
{
    juce::XmlElement root("Morlane");
    auto* parameters = root.createNewChildElement("Parameters");
    const auto parameter = [parameters](const char* id, double value)
    {
        auto* element = parameters->createNewChildElement("PARAM");
        element->setAttribute("id", id);
        element->setAttribute("value", value);
    };
    if (which == midiMode || which == audioMode)
    {
        // The default pattern: only the mode differs from a fresh instance.
        parameter("TriggerMode", which == midiMode ? 1.0 : 2.0);
        juce::MemoryBlock chunk;
        juce::AudioPluginInstance::copyXmlToBinary(root, chunk);
        return chunk;
    }
    parameter("EnvelopeShape", which == busyRising ? -100.0 : 100.0);
    parameter("EnvelopeLag", 1.0);
    parameter("SequencerRateNum", which == worst ? 16.0 : 1.0);
    parameter("SequencerRateDenom", which == worst ? 1.0 : 32.0);

    auto* pattern = root.createNewChildElement("Sequencer")->createNewChildElement("Pattern");
    pattern->setAttribute("id", 0);
    pattern->setAttribute("length", 32.0);
    for (int lane = 0; lane < 4; ++lane)
    {
        auto* element = pattern->createNewChildElement("LANE");
        element->setAttribute("id", lane);
        for (int s = 0; s < 32; ++s)
        {
            const double values[] = {0.25 + 0.75 * (s % 5) / 4.0, static_cast<double>((s / 4) % 2), 3.0,
                                     static_cast<double>(s % 4)};
            auto* step = element->createNewChildElement("STEP");
            step->setAttribute("id", s);
            step->setAttribute("value", values[lane]);
        }
    }
    juce::MemoryBlock chunk;
    juce::AudioPluginInstance::copyXmlToBinary(root, chunk);
    return chunk;
}

using Instance = host::RawPlugin;

// The one call into the module that scripts/callgrind_module.sh counts.
__attribute__((noinline)) tresult processThroughModule(Vst::IAudioProcessor& processor, Vst::ProcessData& data)
{
    return processor.process(data);
}

// A stereo signal through one instance, block after block, with the host's
// transport playing at 120 bpm.
class Player
{
public:
    Player(Instance& instanceToPlay, bool jumps) : instance(instanceToPlay), jumpEveryBlock(jumps)
    {
        for (int c = 0; c < 2; ++c)
        {
            input[c].resize(kBlock);
            output[c].resize(kBlock);
            for (int i = 0; i < kBlock; ++i)
                input[c][static_cast<size_t>(i)] = std::sin(0.01f * static_cast<float>(i + 7 * c));
            inputPointers[c] = input[c].data();
            outputPointers[c] = output[c].data();
        }
        inputs.numChannels = 2;
        inputs.channelBuffers32 = inputPointers;
        outputs.numChannels = 2;
        outputs.channelBuffers32 = outputPointers;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlock;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
        data.processContext = &context;
        data.inputEvents = &noNotes; // as a host sends to a plug-in with an event input
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = kRate;
        context.tempo = 120.0;
    }

    void play()
    {
        context.projectTimeSamples = time;
        context.projectTimeMusic = static_cast<double>(time) / 24000.0;
        processThroughModule(*instance.processor, data);
        time += jumpEveryBlock ? 3 * kBlock + 11 : kBlock;
    }

    const float* out() const { return output[0].data(); }

private:
    Instance& instance;
    bool jumpEveryBlock;
    std::vector<float> input[2], output[2];
    float* inputPointers[2] = {};
    float* outputPointers[2] = {};
    Vst::AudioBusBuffers inputs, outputs;
    Vst::ProcessContext context{};
    host::EventList noNotes;
    Vst::ProcessData data;
    int64 time = 0;
};

std::unique_ptr<Instance> openFor(benchmark::State& state, int module, int which)
{
    if (module == baseline && std::getenv("PULSANE_BASELINE_VST3") == nullptr)
    {
        state.SkipWithError("no baseline: PULSANE_BASELINE_VST3 names another build's VST3 bundle");
        return nullptr;
    }
    auto& loaded = moduleOf(module);
    if (loaded.factory() == nullptr)
    {
        state.SkipWithError(loaded.error().toRawUTF8());
        return nullptr;
    }
    auto instance = std::make_unique<Instance>();
    if (!instance->create(*loaded.factory()) || !instance->start(kBlock))
    {
        state.SkipWithError("the module's instance could not be set up");
        return nullptr;
    }
    if (module != gainFixture && which != defaultPattern && !instance->setState(stateFor(which)))
    {
        state.SkipWithError("the plug-in refused the case's state");
        return nullptr;
    }
    return instance;
}

struct Footprint
{
    double heapBytes = 0.0;
    double residentBytes = 0.0;
};

Footprint footprint()
{
    const auto heap = mallinfo2();
    Footprint f;
    f.heapBytes = static_cast<double>(heap.uordblks + heap.hblkhd);
    unsigned long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%lu %lu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    f.residentBytes = static_cast<double>(resident) * 4096.0;
    return f;
}

void ModuleMemory(benchmark::State& state)
{
    const int module = static_cast<int>(state.range(0));
    const auto count = static_cast<size_t>(state.range(1));
    auto& loaded = moduleOf(module);
    if (loaded.factory() == nullptr)
    {
        state.SkipWithError(loaded.error().toRawUTF8());
        return;
    }
    {
        // What the module sets up once for all its instances is not counted.
        Instance warmUp;
        if (warmUp.create(*loaded.factory()))
            warmUp.start(kBlock);
    }

    double heap = 0.0, resident = 0.0, seconds = 0.0;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<Instance>> instances;
        instances.reserve(count);
        const Footprint before = footprint();
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < count; ++i)
        {
            instances.push_back(std::make_unique<Instance>());
            if (!instances.back()->create(*loaded.factory()) || !instances.back()->start(kBlock))
            {
                state.SkipWithError("an instance could not be set up");
                return;
            }
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (auto& instance : instances)
        {
            Player player(*instance, false);
            for (int b = 0; b < 4; ++b)
                player.play();
        }
        const Footprint after = footprint();
        heap += after.heapBytes - before.heapBytes;
        resident += after.residentBytes - before.residentBytes;
    }
    const double perInstance = static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.counters["heap_KB_per_instance"] = heap / perInstance / 1024.0;
    state.counters["resident_KB_per_instance"] = resident / perInstance / 1024.0;
    state.counters["create_and_prepare_ms"] = seconds / perInstance * 1000.0;
}
BENCHMARK(ModuleMemory)
    ->ArgNames({"module", "instances"})
    ->ArgsProduct({{gainFixture, plugin}, {1, 8, 64}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void ModuleProcess(benchmark::State& state)
{
    const int module = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    auto instance = openFor(state, module, which);
    if (instance == nullptr)
        return;
    Player player(*instance, which == worst);
    for (int b = 0; b < 50; ++b)
        player.play();
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        player.play();
        const double block = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(player.out());
        seconds += block;
        state.SetIterationTime(block);
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_frame"] = seconds * 1e9 / frames;
    state.counters["core_percent_at_48k"] = seconds / frames * kRate * 100.0;
}
BENCHMARK(ModuleProcess)
    ->ArgNames({"module", "case"})
    ->ArgsProduct({{gainFixture, plugin, baseline}, {0, 1, 2, 3, 4, 5}})
    ->UseManualTime();

void ModuleCallgrind(benchmark::State& state)
{
    const int module = static_cast<int>(state.range(0));
    const int which = static_cast<int>(state.range(1));
    auto instance = openFor(state, module, which);
    if (instance == nullptr)
        return;
    Player player(*instance, which == worst);
    for (auto _ : state)
        player.play();
}
BENCHMARK(ModuleCallgrind)
    ->ArgNames({"module", "case"})
    ->ArgsProduct({{gainFixture, plugin, baseline}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(kCallgrindBlocks);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
