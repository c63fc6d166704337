#pragma once

#include "guarded_buffer.h"
#include "torture_transport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace torture
{
// What the audio thread counted in the calls it watched (see the realtime detector).
struct RealtimeTally
{
    std::int64_t callbackAllocations = 0, callbackLocks = 0; // inside the plug-in's block callback
    std::int64_t wrapperAllocations = 0, wrapperLocks = 0;   // the plug-in's VST3 entry around it
    std::int64_t hostAllocations = 0, hostLocks = 0;         // the host's side of the framework
};

// A host's audio thread at its roughest: blocks of every size from 0 up to
// (and past) the size announced to prepareToPlay, a transport that jumps,
// loops, stops and lies, parameter automation in every block and signals from
// silence to full scale, notes (a storm of them now and then) and a sidechain when the
// layout has one. Every block is checked: the output is finite, no
// sample is louder than twice its input (the most the depth can give, whatever
// the patterns hold or a state being read leaves), nothing is written outside
// the block, and nothing inside the plug-in's block callback allocates or
// locks. The first failure stops the thread.
class AudioTorturer
{
public:
    AudioTorturer(juce::AudioPluginInstance& plugin, std::uint32_t seed);
    ~AudioTorturer();

    // Finds the lock the plug-in's framework holds around its block callback, so that
    // what happens inside the callback can be told apart: the one lock the module
    // takes in every one of a few quiet blocks (a module that takes none has none to
    // find). Call before start.
    bool findCallbackLock(juce::String& problem);

    void start();
    void stop();

    // Holds the audio thread between two blocks (returns once it is held), as
    // a host does before it changes the layout; resume lets it go on.
    void hold();
    void resume();

    // What the host set up; call while the thread is held (or before start). The sidechain's
    // channels follow the main input's in the buffer.
    void setLayout(int inputChannels, int sidechainChannels, int outputChannels);
    void setAnnouncedBlockSize(int samples);
    void setSampleRate(double rate);

    bool failed() const { return hasFailed.load(); }
    juce::String failure() const;

    std::int64_t blocks() const { return blockCount.load(); }
    std::int64_t samples() const { return sampleCount.load(); }
    std::int64_t oversizeBlocks() const { return oversizeCount.load(); }
    std::int64_t automationPoints() const { return automationCount.load(); }
    std::int64_t notes() const { return noteCount.load(); }
    RealtimeTally tally() const;
    std::int64_t transportScenes() const { return transport.sceneChanges(); }
    int largestBlock() const { return biggestBlock.load(); }
    // The loudest output as a multiple of its input sample (at most 2, the depth's gain).
    float loudestRatio() const { return loudest.load(); }

private:
    void run();
    bool processOneBlock();
    int pickBlockSize();
    void fillInput(int channels, int numSamples);
    void automate();
    // Notes now and then: a few, or a storm of 64 note-ons across the block with pattern
    // notes among them (which move the pattern too).
    void play(int numSamples);
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    juce::AudioPluginInstance& plugin;
    std::mt19937 random;
    TortureTransport transport;
    GuardedBuffer audio;
    std::vector<std::vector<float>> dry;
    juce::MidiBuffer midi;

    std::thread thread;
    std::atomic<bool> running{false}, holdRequested{false}, held{false}, finished{false};

    int inputs = 2, sidechain = 0, outputs = 2;
    std::atomic<int> announced{512};
    std::atomic<double> sampleRate{48000.0};

    std::atomic<bool> hasFailed{false};
    std::array<char, 1024> failureText{};

    std::atomic<std::int64_t> blockCount{0}, sampleCount{0}, oversizeCount{0}, automationCount{0}, noteCount{0};
    std::atomic<std::int64_t> callbackAllocations{0}, callbackLocks{0}, wrapperAllocations{0}, wrapperLocks{0},
        hostAllocations{0}, hostLocks{0};
    std::atomic<int> biggestBlock{0};
    std::atomic<float> loudest{0.0f};
};
} // namespace torture
