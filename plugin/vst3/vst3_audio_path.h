#pragma once

#include "plugin/vst3/vst3_bus_mapping.h"
#include "plugin/vst3/vst3_play_head.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#pragma GCC diagnostic pop

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morlane
{
// The host's audio call handled by the plug-in's own VST3 layer, the processor
// called directly, with nothing on the audio thread that allocates, locks or
// waits. It does what the framework's VST3 wrapper does for a block, in its
// order: the host's transport becomes the processor's play head; the last
// value of each parameter queue is applied (an equal value changes nothing);
// the host's buses become the processor's buffer (Vst3BusMapping); the
// processor runs its block callback, its bypassed callback while the wrapper's
// bypass parameter is on, or clears the buffer while suspended; its output
// goes back to the host's buses.
//
// Two things differ in how, not in what. A parameter's new value is stored in
// the parameter and in the parameter tree's value that the processor reads,
// exactly what the tree's listener would store, but the parameter's listeners
// are not called from the audio thread (that takes locks and may allocate):
// the window's controls follow the parameters by themselves. And the
// framework's wrapper keeps state of its own that only its process call
// updates (its bypass parameter, which its state chunk carries; whether the
// host plays, which its edit controller asks; the changes it hands back to
// the host): the audio thread keeps its own copy, and syncFramework() hands
// the framework's wrapper, on the message thread, a process call without audio
// carrying what changed, and takes back what it has for the host.
class Vst3AudioPath
{
public:
    static constexpr int kMaxParameters = 32;
    // The wrapper's own bypass parameter's ID ("byps").
    static constexpr Steinberg::Vst::ParamID kBypassID = 0x62797073;

    // Message thread. Takes the processor's parameters (those of `tree` with
    // the tree's values) and makes this path the processor's play head.
    Vst3AudioPath(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState* tree);
    ~Vst3AudioPath();

    Vst3AudioPath(const Vst3AudioPath&) = delete;
    Vst3AudioPath& operator=(const Vst3AudioPath&) = delete;

    // The VST3 ID the framework's wrapper gives a parameter.
    static Steinberg::Vst::ParamID vst3IDOf(const juce::AudioProcessorParameter& parameter);

    // Whether this path can stand for the framework's: parameters it can name,
    // no bypass or program parameter of the processor's own, and buses it can map.
    bool isSupported() const noexcept { return parametersSupported && buses.isSupported(); }

    // Message thread, not while processing: the buses as they are now, the host's
    // activation of one, and scratch for blocks of up to maxSamples.
    void updateBuses() { buses.update(processor); }
    void setHostActive(bool input, int bus, bool active) noexcept { buses.setHostActive(input, bus, active); }
    void prepare(int maxSamples) { buses.prepare(maxSamples); }

    // Audio thread: a block of at most the prepared size.
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data) noexcept;
    // Audio thread: a block the framework's wrapper processes itself; the
    // transport and the bypass are followed all the same.
    void observe(const Steinberg::Vst::ProcessData& data) noexcept;

    // Message thread, never at the same time as a call of the framework's
    // wrapper: see the class comment.
    void syncFramework(Steinberg::Vst::IAudioProcessor& framework);
    // The bypass a state restored into the framework's wrapper carried.
    void restoreBypass(bool bypassed) noexcept { bypassValue.store(bypassed ? 1.0f : 0.0f); }
    bool isBypassed() const noexcept { return bypassValue.load() >= 0.5f; }

private:
    struct Slot
    {
        Steinberg::Vst::ParamID id = 0;
        juce::AudioProcessorParameter* parameter = nullptr; // null for the bypass
        juce::RangedAudioParameter* ranged = nullptr;
        std::atomic<float>* treeValue = nullptr;
        // A change the framework's wrapper has for the host, waiting for a block.
        std::atomic<float> outgoing{0.0f};
        std::atomic<bool> outgoingPending{false};
    };

    int slotOf(Steinberg::Vst::ParamID id) const noexcept;
    void applyChanges(Steinberg::Vst::IParameterChanges& changes) noexcept;
    void sendOutgoing(Steinberg::Vst::IParameterChanges& changes) noexcept;

    juce::AudioProcessor& processor;
    std::array<Slot, kMaxParameters + 1> slots;
    int slotCount = 0;
    int bypassSlot = -1;
    bool parametersSupported = true;

    Vst3PlayHead playHead;
    Vst3BusMapping buses;
    juce::MidiBuffer midi;

    std::atomic<float> bypassValue{0.0f};
    // What the framework's wrapper has not been told yet.
    std::atomic<float> pendingBypass{0.0f};
    std::atomic<bool> bypassChanged{false};
    std::atomic<bool> playing{false};
};
} // namespace morlane
