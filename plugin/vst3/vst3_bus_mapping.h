#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#pragma GCC diagnostic pop

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace morlane
{
// The host's audio buses as the processor's buffer, the way the framework's
// VST3 wrapper maps them: each processor bus the processor has enabled takes
// its channels in the buffer, inputs first; an input bus the host has
// switched off (or did not send) gives silence; a bus layout the host breaks
// (a missing or null channel, a wrong channel count, a bus it sends although
// switched off) gives a silent input, and a broken output layout silent
// outputs; an output bus the processor has disabled but the host has not gives
// silence.
//
// Unlike the framework's wrapper, the buffer is the host's own output channels
// whenever they can hold it (one output bus carrying every channel of the
// buffer, no overlap between what is read and written): the input is copied
// there, unless the host processes in place, and processed where the host
// reads it. Otherwise it is scratch sized by prepare(). Mono and stereo buses
// only (their channels keep their order); anything else is not supported.
class Vst3BusMapping
{
public:
    static constexpr int kMaxBuses = 8;
    static constexpr int kMaxChannels = 16;

    // Message thread, while the host is not processing (some hosts switch buses
    // while processing; every field the audio thread reads is atomic).
    // Takes the processor's buses: layouts and which ones it has enabled.
    void update(const juce::AudioProcessor& processor);
    // The host's activateBus of an audio bus.
    void setHostActive(bool input, int bus, bool active) noexcept;
    // Scratch for blocks of up to maxSamples samples with every bus enabled;
    // after update().
    void prepare(int maxSamples);
    // Whether update() found buses this mapping can carry.
    bool isSupported() const noexcept { return supported.load(); }

    // Audio thread. Sets the processor's buffer for the block up, its input
    // filled in: the number of channels, whose samples channels() points to.
    int begin(Steinberg::Vst::ProcessData& data) noexcept;
    float* const* channels() const noexcept { return channelPointers.data(); }
    // After the processor ran: its output into the host's output buses.
    void finish(Steinberg::Vst::ProcessData& data) noexcept;

private:
    struct Bus
    {
        std::atomic<int> channels{0};          // of the bus's last enabled layout
        std::atomic<bool> clientActive{false}; // the processor has the bus enabled
        std::atomic<bool> hostActive{false};   // the host has activated it
    };
    struct Direction
    {
        std::array<Bus, kMaxBuses> buses;
        std::atomic<int> count{0};
        int usedChannels() const noexcept;
        int allChannels() const noexcept;
    };

    static bool layoutValid(const Steinberg::Vst::AudioBusBuffers* host, int vstBuses, const Direction& map) noexcept;
    // begin() for the usual case, when it is that: one bus each way, all there.
    bool beginOneBusEachWay(Steinberg::Vst::ProcessData& data, int n) noexcept;

    Direction inputs, outputs;
    std::atomic<bool> supported{false};

    juce::AudioBuffer<float> scratch;
    // Where the block's buffer lives, kept from begin() for finish().
    bool direct = false;
    bool unmapped = false; // more than the scratch holds: the host gets silence
    bool outputsValid = false;
    int vstOutputs = 0;
    int usedChannels = 0;
    std::array<float*, kMaxChannels> channelPointers{};
};
} // namespace morlane
