/*
 * Plays the part of a host's audio thread against one plug-in instance. start() launches run(),
 * which calls processOneBlock() until it is stopped or a check fails. A block gets a random size,
 * an input signal that is also copied into dry, a transport position, parameter changes and notes,
 * then goes through processBlock in a watched region and is checked against the copy. Other
 * threads steer it through atomics, but the channel counts are plain ints, so they may change only
 * while the thread is held or not yet started. findCallbackLock runs blocks on the caller's own
 * thread with the same buffers and random source, so it has to finish before start().
 */
#include "audio_torturer.h"

#include "support/engine/realtime_detector.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace torture
{
namespace
{
constexpr int maxChannels =
    6; // two beyond the widest layout (stereo with a stereo sidechain), to see that they stay untouched
// The ceiling for pickBlockSize: with 8192 announced, its "more than announced" case reaches 8192
// + 8192 = 16384, which just fits.
constexpr int maxSamples = 16384;

// A maximum without a lock. A failed exchange reloads seen, so the loop tries again only while
// candidate is still larger. A NaN candidate compares false and changes nothing.
void raise(std::atomic<float>& value, float candidate)
{
    float seen = value.load();
    while (candidate > seen && !value.compare_exchange_weak(seen, candidate))
    {
    }
}
} // namespace

// The transport gets a seed derived from the same number (1 becomes 7920, wrapping at 32 bits), so
// a single seed fixes both random streams.
AudioTorturer::AudioTorturer(juce::AudioPluginInstance& pluginToTorture, std::uint32_t seed)
    : plugin(pluginToTorture), random(seed), transport(seed * 7919u + 1u), audio(maxChannels, maxSamples),
      dry(maxChannels, std::vector<float>(maxSamples))
{
    // Reserved ahead, so a storm of 64 notes fits without growing the buffer.
    midi.ensureSize(4096);
}

AudioTorturer::~AudioTorturer()
{
    // Destroying a std::thread that is still joinable ends the process, so it is joined first.
    stop();
}

// Intersects the locks taken in eight blocks of 64 samples: if the first takes A and B and the
// second A and C, only A stays. Exactly one must be left, otherwise problem is filled in and the
// result is false. When the detector is not active there is nothing to find and the result is
// true.
bool AudioTorturer::findCallbackLock(juce::String& problem)
{
    if (!morlane::test::detectorIsActive())
        return true;
    std::vector<const void*> candidates;
    bool anyLock = false;
    for (int block = 0; block < 8; ++block)
    {
        auto& buffer = audio.view(std::max(inputs, outputs), 64);
        fillInput(buffer.getNumChannels(), 64);
        plugin.setPlayHead(transport.nextBlock(64, sampleRate.load()) ? &transport : nullptr);
        const void* taken[16];
        int count = 0;
        {
            // The region closes before the vectors below are built, so their allocations fall
            // outside it.
            morlane::test::WatchedRegion region;
            plugin.processBlock(buffer, midi);
            count = region.locksTakenByModule(taken, 16);
        }
        anyLock = anyLock || count > 0;
        std::vector<const void*> seen(taken, taken + count);
        if (block == 0)
            candidates = seen;
        else
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](const void* lock)
                                            { return std::find(seen.begin(), seen.end(), lock) == seen.end(); }),
                             candidates.end());
    }
    audio.view(std::max(inputs, outputs), 0);
    // A module that takes no lock at all has no callback lock to tell apart.
    if (!anyLock)
        return true;
    // A lock listed twice in the first block would count as two candidates. unique joins only
    // neighbours, hence the sort.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    if (candidates.size() != 1)
    {
        problem = "the plug-in's callback lock is not one lock taken in every block (" +
                  juce::String(static_cast<int>(candidates.size())) + " candidates)";
        return false;
    }
    morlane::test::watchModuleLock(candidates.front());
    return true;
}

void AudioTorturer::start()
{
    // Both flags are set before the thread exists: run() would return at once if running were
    // still false, and a stale finished would make hold() return without waiting.
    running.store(true);
    finished.store(false);
    thread = std::thread([this] { run(); });
}

// Also ends a held thread, since the waiting loop in run() watches running too. A second call
// finds nothing to join and does no harm.
void AudioTorturer::stop()
{
    running.store(false);
    if (thread.joinable())
        thread.join();
}

// Needs a started thread. The block in progress is completed first. finished is watched as well,
// because a thread that ended on a failure will never set held.
void AudioTorturer::hold()
{
    holdRequested.store(true);
    while (!held.load() && !finished.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AudioTorturer::resume()
{
    // Waiting for held to fall matters: a hold() soon afterwards could otherwise see the old flag
    // and return while blocks are running again.
    holdRequested.store(false);
    while (held.load() && !finished.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void AudioTorturer::setLayout(int inputChannels, int sidechainChannels, int outputChannels)
{
    inputs = inputChannels;
    sidechain = sidechainChannels;
    outputs = outputChannels;
}

void AudioTorturer::setAnnouncedBlockSize(int samples)
{
    // Atomic because TortureRun::prepareWhilePlaying changes it between or during blocks, without
    // a hold.
    announced.store(samples);
}

void AudioTorturer::setSampleRate(double rate)
{
    sampleRate.store(rate);
}

juce::String AudioTorturer::failure() const
{
    return hasFailed.load() ? juce::String(failureText.data()) : juce::String();
}

RealtimeTally AudioTorturer::tally() const
{
    return {callbackAllocations.load(), callbackLocks.load(),   wrapperAllocations.load(),
            wrapperLocks.load(),        hostAllocations.load(), hostLocks.load()};
}

// Keeps the first failure only. The text is written before the flag is set, so a thread that sees
// hasFailed can read the complete text. Anything beyond 1023 characters is cut off.
void AudioTorturer::fail(const char* format, ...)
{
    if (hasFailed.load())
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(failureText.data(), failureText.size(), format, arguments);
    va_end(arguments);
    hasFailed.store(true);
}

void AudioTorturer::run()
{
    while (running.load())
    {
        if (holdRequested.load())
        {
            held.store(true);
            while (holdRequested.load() && running.load())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            held.store(false);
            // Goes back to test running, so a stop during a hold ends the thread without another
            // block.
            continue;
        }
        if (!processOneBlock())
            break;
    }
    finished.store(true);
}

// Out of 100 draws, 3 give an empty block, 5 a single sample, 17 an odd size from 3 to 129, 50
// anything up to the announced size, 10 exactly that size, 10 more than it (513 to 1024 when 512
// is announced) and 5 anything up to 8192.
int AudioTorturer::pickBlockSize()
{
    const int prepared = std::clamp(announced.load(), 1, maxSamples);
    const auto upTo = [this](int highest) { return 1 + static_cast<int>(random() % static_cast<unsigned>(highest)); };
    const int roll = static_cast<int>(random() % 100);
    if (roll < 3)
        return 0;
    if (roll < 8)
        return 1;
    if (roll < 25)
        return std::min(maxSamples, 1 + 2 * upTo(64)); // odd sizes
    if (roll < 75)
        return upTo(prepared);
    if (roll < 85)
        return prepared;
    if (roll < 95)
        return std::min(maxSamples, prepared + upTo(prepared)); // more than announced
    return upTo(8192);
}

// Each channel draws its own signal, none of them beyond -1 to 1. The second copy is needed
// because processBlock overwrites the buffer, while the checks compare output with input.
void AudioTorturer::fillInput(int channels, int numSamples)
{
    for (int c = 0; c < channels; ++c)
    {
        float* out = audio.channel(c);
        float* copy = dry[static_cast<size_t>(c)].data();
        const int kind = static_cast<int>(random() % 9);
        // A power of two from 1 down to 1/2048.
        const float amplitude = std::ldexp(1.0f, -static_cast<int>(random() % 12));
        const float step = 0.001f + static_cast<float>(random() % 1000) / 2000.0f;
        float phase = static_cast<float>(random() % 628) / 100.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            float value = 0.0f;
            switch (kind)
            {
            case 0:
                value = 0.0f;
                break;
            case 1:
                value = static_cast<float>(static_cast<int>(random() % 2000001) - 1000000) / 1.0e6f;
                break;
            case 2:
                value = amplitude * std::sin(phase);
                phase += step;
                break;
            case 3:
                value = (c % 2 == 0 ? 1.0f : -1.0f);
                break;
            case 4:
                value = (i % 2 == 0 ? 1.0e-39f : -1.0e-41f);
                break; // below the normal range
            case 5:
                value = (i % 97 == 0 ? 1.0f : 0.0f);
                break;
            case 6:
                value = (i % 2 == 0 ? 1.0f : -1.0f);
                break;
            default:
                value = amplitude * static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 1000.0f;
                break;
            }
            out[i] = value;
            copy[i] = value;
        }
    }
}

// Host automation arrives as normalised values, which a VST3 host keeps within 0 to 1:
// the edges, the values next to them, the same value again and anything between. (What
// the processor does with values outside, or not numbers, its own tests show; the
// framework clamps them before they reach it.)
void AudioTorturer::automate()
{
    const auto& parameters = plugin.getParameters();
    // Four blocks in ten go on to draw one to three changes. The empty check also keeps the modulo
    // by the list's size from dividing by zero.
    if (parameters.isEmpty() || random() % 10 >= 4)
        return;
    for (int k = 0, n = 1 + static_cast<int>(random() % 3); k < n; ++k)
    {
        auto* parameter = parameters[static_cast<int>(random() % static_cast<unsigned>(parameters.size()))];
        if (parameter == plugin.getBypassParameter() && random() % 8 != 0)
            continue; // bypass now and then, not half the time
        float value;
        switch (random() % 10)
        {
        case 0:
            value = 0.0f;
            break;
        case 1:
            value = 1.0f;
            break;
        case 2:
            value = parameter->getValue();
            break; // the same again
        case 3:
            value = 1.0e-7f;
            break;
        case 4:
            value = std::nextafter(1.0f, 0.0f);
            break;
        case 5:
            value = std::nextafter(0.0f, 1.0f);
            break;
        default:
            value = static_cast<float>(random() % 100001) / 100000.0f;
            break;
        }
        // Bypass gets only its two end values, whatever the switch above chose.
        if (parameter == plugin.getBypassParameter())
            value = random() % 2 == 0 ? 1.0f : 0.0f;
        parameter->setValue(value);
        automationCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void AudioTorturer::play(int numSamples)
{
    const int roll = static_cast<int>(random() % 100);
    // An empty block has no position for an event, and the modulo by numSamples below would divide
    // by zero.
    if (roll >= 30 || numSamples == 0)
        return;
    const int count = roll < 3 ? 64 : 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < count; ++k)
    {
        const int note = random() % 2 == 0 ? 36 + static_cast<int>(random() % 8) : static_cast<int>(random() % 128);
        // One in six has velocity 0, which MIDI treats as a note-off.
        const auto velocity = static_cast<juce::uint8>(random() % 6 == 0 ? 0 : 1 + random() % 127);
        // A storm is spread from the first sample to the last: in 512 samples, note 0 lands at 0,
        // note 1 at 511 / 63 = 8 and note 63 at 511.
        const int at =
            count == 64 ? k * (numSamples - 1) / 63 : static_cast<int>(random() % static_cast<unsigned>(numSamples));
        midi.addEvent(
            random() % 5 == 0 ? juce::MidiMessage::noteOff(1, note) : juce::MidiMessage::noteOn(1, note, velocity), at);
    }
    noteCount.fetch_add(count, std::memory_order_relaxed);
}

bool AudioTorturer::processOneBlock()
{
    const int n = pickBlockSize();
    // Wide enough for both directions: mono in with a stereo sidechain and stereo out needs max(1
    // + 2, 2) = 3 channels.
    const int channels = std::max(inputs + sidechain, outputs);
    const double rate = sampleRate.load();
    auto& buffer = audio.view(channels, n);
    fillInput(channels, n);
    plugin.setPlayHead(transport.nextBlock(n, rate) ? &transport : nullptr);
    automate();
    play(n);

    morlane::test::SplitCounts split;
    {
        morlane::test::WatchedRegion region;
        plugin.processBlock(buffer, midi);
        split = region.splitCounts();
    }
    // Drops whatever events are left, so the next block starts with its own notes only.
    midi.clear();

    const auto block = blockCount.load();
    if (morlane::test::detectorIsActive())
    {
        // Added up before the checks, so a failing block's counts still reach the summary. The
        // host's share is tallied but fails nothing.
        callbackAllocations += split.underModuleLock.allocations;
        callbackLocks += split.underModuleLock.locks;
        wrapperAllocations += split.module.allocations;
        wrapperLocks += split.module.locks;
        hostAllocations += split.elsewhere.allocations;
        hostLocks += split.elsewhere.locks;
        if (split.underModuleLock.allocations != 0 || split.underModuleLock.locks != 0)
        {
            fail("block %lld (%d samples): the plug-in's block callback made %lld allocations and %lld lock calls",
                 static_cast<long long>(block), n, static_cast<long long>(split.underModuleLock.allocations),
                 static_cast<long long>(split.underModuleLock.locks));
            return false;
        }
        // Nothing in the module allocates or locks on the audio thread, around the block callback either.
        if (split.module.allocations != 0 || split.module.locks != 0)
        {
            fail("block %lld (%d samples): the plug-in's VST3 entry made %lld allocations and %lld lock calls",
                 static_cast<long long>(block), n, static_cast<long long>(split.module.allocations),
                 static_cast<long long>(split.module.locks));
            return false;
        }
    }

    int badChannel = 0, badOffset = 0;
    // Blocks 0, 64, 128 and so on get the full check, the others the quick one.
    if (!audio.guardsIntact(block % 64 == 0, badChannel, badOffset))
    {
        fail("block %lld (%d samples, %d channels): memory outside the block changed, channel %d offset %d",
             static_cast<long long>(block), n, channels, badChannel, badOffset);
        return false;
    }

    // Twice the input at most, sample by sample, in every block: depth 200 % on a
    // step at full level, whatever else the patterns, the parameters or a state
    // being read at this moment hold (a rounding's worth above it is allowed).
    const float bound = 2.0f * (1.0f + 1.0e-5f);
    float ratio = 0.0f;
    for (int c = 0; c < outputs; ++c)
    {
        const float* out = buffer.getReadPointer(c);
        // A mono input is the reference for every output channel.
        const float* in = dry[static_cast<size_t>(inputs == 1 ? 0 : c)].data();
        for (int i = 0; i < n; ++i)
        {
            const float o = out[i];
            // Has to come before the level check: a NaN compares false there and would pass.
            if (!std::isfinite(o))
            {
                fail("block %lld (%d samples): output channel %d sample %d is %g from the finite input %g",
                     static_cast<long long>(block), n, c, i, static_cast<double>(o), static_cast<double>(in[i]));
                return false;
            }
            const float magnitude = std::abs(in[i]);
            if (std::abs(o) > bound * magnitude + 1.0e-30f)
            {
                fail("block %lld (%d samples, %d in, %d out): output channel %d sample %d is %g from the input %g, "
                     "above twice the input",
                     static_cast<long long>(block), n, inputs, outputs, c, i, static_cast<double>(o),
                     static_cast<double>(in[i]));
                return false;
            }
            // Leaves out near-silent input, where the tiny absolute slack above would show as a
            // huge ratio: 1e-30 over 1e-39 is a billion.
            if (magnitude > 1.0e-20f)
                ratio = std::max(ratio, std::abs(o) / magnitude);
        }
    }
    raise(loudest, ratio);

    // Counted only after every check has passed, so a failing block's number equals blocks().
    blockCount.fetch_add(1);
    sampleCount.fetch_add(n);
    if (n > announced.load())
        oversizeCount.fetch_add(1);
    biggestBlock.store(std::max(biggestBlock.load(), n));
    return true;
}
} // namespace torture
