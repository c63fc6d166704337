#pragma once

#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_play_head.h"
#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morlane
{
// The host's audio call: the processor called directly, with nothing on the audio thread
// that allocates, locks or waits. The last value of each parameter queue the host sends
// is applied before the block (HostParameterFeed; the bypass is the instance's own); the
// host's transport becomes the processor's play head; the host's buses become the
// processor's buffer; the processor runs its block callback (its bypassed one while the
// bypass is on, or clears the buffer while suspended); the buffer goes back to the host.
//
// Buses. Each of the processor's buses takes its channels in the buffer, inputs first as
// the framework lays them out. An input bus the host switched off, did not send or sent
// with other channels than arranged gives silence; such an output bus is left alone if
// switched off and silenced otherwise. With one bus each way, both there as arranged, the
// buffer is the host's output channels (the input copied there unless processed in
// place), unless an input channel overlaps another output channel; otherwise the buffer is
// scratch sized by prepare(). A host that sends more buses than the plug-in has gets
// silence and kResultFalse.
//
// Blocks. The processor is prepared for the host's announced maximum; a longer block is
// processed in pieces of at most that size, the transport advanced from piece to piece.
class Vst3AudioPath
{
public:
    static constexpr int kMaxBuses = 4;
    static constexpr int kMaxChannels = 8;

    explicit Vst3AudioPath(Vst3Instance& instance);
    ~Vst3AudioPath();

    Vst3AudioPath(const Vst3AudioPath&) = delete;
    Vst3AudioPath& operator=(const Vst3AudioPath&) = delete;

    // Host's thread, while the host is not processing: the host's activation of a bus, and
    // the buses as the processor has them now, with scratch for blocks of up to maxSamples.
    void setHostActive(bool input, int bus, bool active) noexcept;
    bool isHostActive(bool input, int bus) const noexcept;
    void prepare(int maxSamples);

    // Audio thread.
    tresult process(Vst::ProcessData& data) noexcept;

private:
    struct Bus
    {
        int channels = 0; // in the buffer: 0 while the processor has the bus disabled
        int firstChannel = 0;
        std::atomic<bool> hostActive{true};
    };

    void applyChanges(Vst::IParameterChanges& changes) noexcept;
    void processPiece(Vst::ProcessData& data, int offset, int samples) noexcept;
    bool canProcessInPlace(const Vst::ProcessData& data, int samples) const noexcept;
    void readInputs(const Vst::ProcessData& data, int offset, int samples) noexcept;
    void writeOutputs(Vst::ProcessData& data, int offset, int samples) noexcept;
    static void silence(Vst::ProcessData& data, int offset, int samples) noexcept;

    Vst3Instance& instance;
    MorlaneTemplateAudioProcessor& processor;
    Vst3PlayHead playHead;
    juce::MidiBuffer midi;

    std::array<Bus, kMaxBuses> inputs, outputs;
    int inputCount = 0, outputCount = 0, bufferChannels = 0;
    int maxBlock = 1;
    juce::AudioBuffer<float> scratch;
    std::array<float*, kMaxChannels> channels{};
};
} // namespace morlane
