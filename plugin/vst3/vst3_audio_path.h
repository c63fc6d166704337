#pragma once

#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace morlane
{
// The host's audio call, with nothing on the audio thread that allocates, locks or waits:
// the last value of each parameter queue is applied (HostParameterFeed; the bypass is the
// instance's), the host's transport becomes the play head, its buses the processor's
// buffer, and the processor runs its block callback (the bypassed one while bypassed; a
// cleared buffer while suspended). A block longer than announced goes in pieces of at
// most the announced size, the transport advanced from piece to piece.
//
// Each processor bus takes its channels in the buffer, inputs first. An input bus the
// host switched off, left out or sent with other channels than arranged gives silence;
// such an output bus is left alone if switched off, silenced otherwise. With the main bus
// each way, both as arranged, and the sidechain switched off, the buffer is the host's
// output channels (the input copied there unless in place or overlapping another
// channel), else scratch. A host that sends more
// buses than the plug-in has gets silence and kResultFalse.
//
// The notes of the event bus (note-on and note-off, at most the processor's room a piece)
// go to the processor as MIDI at their samples; one before the block's start or after its
// end acts at its first or last sample. When a pattern note chose a pattern, "PatternNumber"
// follows: the host hears it as an output parameter change at the note's sample, in the
// same call, and the window through the host values.
class Vst3AudioPath
{
public:
    static constexpr int kMaxBuses = 4;
    static constexpr int kMaxChannels = 8;

    explicit Vst3AudioPath(Vst3Instance& owner) : instance(owner), processor(owner.processor())
    {
        processor.setPlayHead(&playHead);
        prepare(maxBlock);
    }
    ~Vst3AudioPath() { processor.setPlayHead(nullptr); }

    Vst3AudioPath(const Vst3AudioPath&) = delete;
    Vst3AudioPath& operator=(const Vst3AudioPath&) = delete;

    // Host's thread, while the host is not processing: the host's activation of a bus, and
    // the buses as the processor has them now, with scratch for blocks of up to maxSamples.
    void setHostActive(bool input, int bus, bool active) noexcept
    {
        if (bus >= 0 && bus < kMaxBuses)
            (input ? inputs : outputs)[bus].hostActive.store(active);
    }
    void setEventsActive(bool active) noexcept { eventsActive.store(active); }
    void prepare(int maxSamples);

    // Audio thread.
    tresult process(Vst::ProcessData& data) noexcept;

private:
    // The host's transport for the processor, taken from the process context of the piece
    // being processed and described field by field as 3.0.1 described it (but for the SMPTE
    // time, which nothing reads): a block without a context reads as a context of zeros.
    class PlayHead final : public juce::AudioPlayHead
    {
    public:
        // The block's context, `samples` after its start as a host would describe a block
        // starting there: positions move only while playing, the system time always. The
        // host's context is read until the next call: the audio path sets none (null) once
        // the host's call returns.
        void setContext(const Vst::ProcessContext* hostContext, int samples) noexcept
        {
            // The first piece reads the host's context as it is, a later one a copy moved on.
            context = hostContext != nullptr ? hostContext : &none;
            if (samples > 0 && hostContext != nullptr)
                moveOn(*hostContext, samples);
        }
        juce::Optional<PositionInfo> getPosition() const override;

    private:
        void moveOn(const Vst::ProcessContext& hostContext, int samples) noexcept;

        static constexpr Vst::ProcessContext none{};
        Vst::ProcessContext moved{};
        const Vst::ProcessContext* context = &none;
    };

    struct Bus
    {
        int channels = 0; // in the buffer: 0 while the processor has the bus disabled
        int firstChannel = 0;
        std::atomic<bool> hostActive{true};
    };

    void applyChanges(Vst::IParameterChanges& changes) noexcept;
    // The notes of the piece's samples (of an event list with events) into the cleared MIDI buffer.
    void readEvents(Vst::ProcessData& data, int offset, int samples) noexcept;
    void processPiece(Vst::ProcessData& data, int offset, int samples) noexcept;
    void followPattern(Vst::ProcessData& data, int offset) noexcept;
    bool canProcessInPlace(const Vst::ProcessData& data, int samples) noexcept;
    void readInputs(const Vst::ProcessData& data, int offset, int samples) noexcept;
    // The buffer into the host's outputs, or silence into all of them.
    void writeOutputs(Vst::ProcessData& data, int offset, int samples, bool silent = false) noexcept;

    Vst3Instance& instance;
    MorlaneTemplateAudioProcessor& processor;
    PlayHead playHead;
    juce::MidiBuffer midi;

    Bus inputs[kMaxBuses], outputs[kMaxBuses];
    std::atomic<bool> eventsActive{true};
    int inputCount = 0, outputCount = 0, bufferChannels = 0;
    int maxBlock = 1;
    juce::AudioBuffer<float> scratch;
    float* channels[kMaxChannels] = {}; // the scratch's
    juce::AudioBuffer<float> buffer;    // the piece's channels (the host's or the scratch's)
    // The main buses' channels last looked at for processing in place, and the answer.
    struct
    {
        int samples = -1; // none since prepare
        float* in[kMaxChannels] = {};
        float* out[kMaxChannels] = {};
        bool inPlace = false;
    } checked;
};
} // namespace morlane
