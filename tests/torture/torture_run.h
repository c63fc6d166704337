#pragma once

#include "audio_torturer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace window_test
{
class HostWindow;
}

namespace torture
{
struct Options
{
    std::uint32_t seed = 1;
    double seconds = 20.0;
    bool editor = false;
    juce::File bundle;
    juce::File factoryPresets; // the factory preset files, for state restores and the window's preset buttons
};

// One torture run against the bundle: the audio thread (AudioTorturer) runs
// all the time while this thread, acting as the rest of the host, changes
// sample rates, block sizes and layouts, resets, automates parameters, saves
// and restores states (valid, random, damaged and presets) and opens, pokes
// and closes the editor. Runs on a thread of its own while the main thread
// dispatches messages; returns the process's exit status. Delete it on the
// message thread after the dispatching has stopped.
class TortureRun
{
public:
    explicit TortureRun(Options options);
    ~TortureRun();

    int run();

private:
    bool load();
    void unload();

    void reconfigure();
    void prepareWhilePlaying();
    void resetWhilePlaying();
    void restoreState();
    void automateFromAnotherThread();
    void toggleEditor();
    void pokeEditor();

    bool readBack(const juce::XmlElement* expected, const char* what);
    // The run's recent changes, printed when it fails.
    void note(const juce::String& change);
    void printSummary(double seconds) const;
    bool failWith(const juce::String& message);

    Options options;
    std::mt19937 random;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<AudioTorturer> audio;
    std::unique_ptr<window_test::HostWindow> window;

    struct SavedState
    {
        juce::MemoryBlock hostState;
        std::unique_ptr<juce::XmlElement> document;
    };
    std::vector<SavedState> saved;
    std::vector<std::unique_ptr<juce::XmlElement>> presets;
    std::unique_ptr<juce::XmlElement> baseDocument;
    double lastPoke = -1.0e9;
    double elapsed = 0.0;

    juce::String failureMessage;
    std::vector<juce::String> history;
    std::atomic<const char*> action{"loading"};
    std::atomic<std::int64_t> heartbeat{0};

    struct Counts
    {
        std::int64_t prepares = 0, preparesWhilePlaying = 0, layouts = 0, busesKeptOn = 0, refusedOffers = 0,
                     resets = 0;
        std::int64_t restores = 0, restoredSaved = 0, restoredRandom = 0, restoredDamaged = 0, restoredPresets = 0,
                     saves = 0, patternChecks = 0;
        std::int64_t automation = 0, editorOpens = 0, pokes = 0;
    } counts;
};
} // namespace torture
