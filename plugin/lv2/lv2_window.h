#pragma once

#include "engine/parameter_table.h"
#include "plugin/lv2/lv2_plugin_instance.h"
#include "plugin/shell/plugin_message_thread.h"

#include <lv2/ui/ui.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace morlane::lv2
{
// The plug-in's window inside an LV2 host's window: the editor of the instance the host
// gives through instance access, embedded in the host's parent window. While it exists the
// host's window thread runs the framework's messages (in idle, where the controls also hear
// of the values the host set), and the window opens the display connection then, not
// before. Values changed inside the plug-in (in the window, by a preset, a restored state
// the host's ports do not hold) are written to the host's parameter ports, so its controls
// follow; a value the host set is never written back.
class Lv2Window : private juce::Component, private juce::ComponentListener
{
public:
    Lv2Window(Lv2PluginInstance& instance, void* parentWindow, LV2UI_Write_Function write, LV2UI_Controller controller,
              const LV2UI_Resize* resize);
    ~Lv2Window() override;

    LV2UI_Widget widget() noexcept;
    // The host tells a port's value.
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) noexcept;
    // Called regularly by the host on its window thread.
    int idle();

private:
    void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
    void tellHostSize();
    void writeChangedValues();

    juce::SharedResourcePointer<PluginMessageThread> messages;
    PluginMessageThread::HostRunsMessages hostRunsMessages{*messages};

    Lv2PluginInstance& instance;
    juce::AudioProcessor& processor;
    LV2UI_Write_Function writePort;
    LV2UI_Controller controller;
    const LV2UI_Resize* resizeFeature;
    std::array<juce::RangedAudioParameter*, kNumParameters> parameters{};
    std::array<float, kNumParameters> portValues{}; // told by the host or written (NaN: not known)
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace morlane::lv2
