#pragma once

#include "engine/host_position.h"
#include "plugin/lv2/lv2_atom.h"
#include "plugin/lv2/lv2_control_ports.h"
#include "plugin/lv2/lv2_port_write_back.h"
#include "plugin/lv2/lv2_urids.h"
#include "plugin/shell/host_parameter_feed.h"
#include "plugin/shell/plugin_message_thread.h"
#include "plugin/shell/processor.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace morlane::lv2
{
// One LV2 instance of the plug-in: the processor behind the LV2 ports. Per block it takes
// the parameter ports the host changed, follows the host's time:Position messages (split
// at the sample each arrives on; between messages the processor carries the transport on),
// hands the processor the MIDI events of the control port at their samples and the
// sidechain ports when the host connected them, answers patch:Get and tells every
// parameter change as patch:Set on the notify port (and every other change of the state as
// state:StateChanged; a pattern a note chose is such a change, written back to the host's
// port too), and keeps the processor's state under the key every earlier release used.
// Without the host's URID map (port-only hosts) the ports alone drive it. It never touches
// the display.
class Lv2PluginInstance : private juce::AudioProcessorListener
{
public:
    Lv2PluginInstance(double sampleRate, const LV2_Feature* const* features);
    ~Lv2PluginInstance() override;

    void connect(std::uint32_t port, void* data) noexcept;
    void activate();
    void run(std::uint32_t samples) noexcept;

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    MorlaneTemplateAudioProcessor& getProcessor() noexcept { return processor; }
    // The changes the window writes to the host's ports.
    Lv2PortWriteBack& getPortWriteBack() noexcept { return writeBack; }
    // The host tells the window a parameter port's value.
    void hostToldPort(int parameterIndex, float value) noexcept;
    // The values the host set, for the window to tell the parameters' listeners of.
    HostParameterFeed& hostValues() noexcept { return feed; }

private:
    // The position told for the samples being processed, or nothing.
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return told; }
        void tell(const std::optional<HostPosition>& position) noexcept;

    private:
        juce::Optional<PositionInfo> told;
    };

    // A pattern edit, a preset load or a restored state: the host is told its session changed.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;
    // A parameter the plug-in changed itself (not one the host set) waits for the window.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float) override;

    void readPorts() noexcept;
    void setFromHost(int parameterIndex, float value) noexcept;
    void readEvent(const LV2_Atom_Event& event, std::uint32_t samples, std::uint32_t& processed,
                   std::optional<HostPosition>& told) noexcept;
    void process(std::uint32_t start, std::uint32_t end, const std::optional<HostPosition>& told) noexcept;
    // The block's MIDI events from `start` on, up to `end`, into the processor's buffer.
    void fillMidi(std::uint32_t start, std::uint32_t end) noexcept;
    // A note chose a pattern: "PatternNumber" follows, as a change of the plug-in's own.
    void followPattern(int patternIndex) noexcept;
    void notify() noexcept;

    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<PluginMessageThread> messages;
    std::unique_ptr<MorlaneTemplateAudioProcessor> owned;
    MorlaneTemplateAudioProcessor& processor;
    HostParameterFeed feed{processor.parameters};
    std::array<juce::RangedAudioParameter*, kNumParameters> parameters{};
    std::array<std::atomic<float>*, kNumParameters> values{};

    double sampleRate;
    int maxBlock = 0;
    std::optional<Lv2Urids> urids;
    LV2_Atom_Forge forge{};

    std::array<const float*, 2> audioIn{};
    std::array<float*, 2> audioOut{};
    std::array<const float*, 2> sidechainIn{};
    const LV2_Atom_Sequence* control = nullptr;
    LV2_Atom_Sequence* notifyPort = nullptr;
    Lv2ControlPorts parameterPorts;

    PlayHead playHead;
    juce::AudioBuffer<float> scratch; // main input then sidechain, as the processor's buffer holds them
    juce::MidiBuffer midi;

    // The MIDI events of the block being run, in their order, as the control port brought them.
    struct MidiEvent
    {
        std::uint32_t frame;
        std::uint8_t bytes[3];
        int size;
    };
    std::array<MidiEvent, MorlaneTemplateAudioProcessor::kMaxMidiEventsPerBlock> midiEvents{};
    int midiEventCount = 0, nextMidiEvent = 0;

    std::array<float, kNumParameters> lastTold{};
    bool tellAll = false;
    std::atomic<bool> stateChanged{false};
    std::atomic<bool> restoring{false}; // the host restores a state: it knows its session changed
    Lv2PortWriteBack writeBack;

    JUCE_DECLARE_NON_COPYABLE(Lv2PluginInstance)
};
} // namespace morlane::lv2
