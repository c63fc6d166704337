#pragma once

#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/state/host_recorder.h"
#include "support/ui/ui_events.h"
#include "ui/editor.h"
#include "ui/editor_context.h"
#include "ui/editor_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace ui_tests
{
// An instance with the plug-in's parameters, watched as the host watches it.
struct ControlFixture : testing::Test
{
    testing_support::BareInstance processor;
    testing_support::HostRecorder host{processor};

    juce::RangedAudioParameter& parameter(const juce::String& id) { return *processor.parameters.getParameter(id); }
    float plain(const juce::String& id) { return parameter(id).convertFrom0to1(parameter(id).getValue()); }

    // Sets a parameter as a preset load would, then forgets what the host saw of it.
    void preset(const juce::String& id, float plainValue)
    {
        parameter(id).setValueNotifyingHost(parameter(id).convertTo0to1(plainValue));
        host.clear();
    }

    // Host automation: the value is set on another thread, as the audio thread would.
    void automate(const juce::String& id, float plainValue)
    {
        auto& p = parameter(id);
        std::thread([&p, plainValue] { p.setValueNotifyingHost(p.convertTo0to1(plainValue)); }).join();
    }

    static void pumpMessages(int milliseconds = 30) { testing_support::runDispatchLoopUntil(milliseconds); }
};

// The window's content on an instance's parts, laid out at its design size with its
// scale buttons described, as the plug-in's window holds it (without the window
// that would follow the scale).
struct OpenWindow
{
    explicit OpenWindow(testing_support::BareInstance& instance)
        : content(std::make_unique<morlane::Morlane_Editor>(contextOf(instance), info))
    {
        content->setBounds(0, 0, info.width, info.height);
        content->describeScaleButtons();
    }

    static morlane::EditorContext contextOf(testing_support::BareInstance& i)
    {
        return {i.parameters,        i.sequencerData,        i.currentStep, i.presetManager,
                i.preferenceManager, i.stateChangeAnnouncer, i.editHistory, i.hostTempo,
                i.audioPeaks,        i.hostTransport,        i.lastTrigger};
    }

    morlane::Morlane_EditorInfo info;
    std::unique_ptr<morlane::Morlane_Editor> content;
};

// Colours compared with a small tolerance for anti-aliasing and rounding.
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The same colour whatever the coverage: anti-aliased edges and faint fills
// keep their colour at a lower alpha (premultiplied pixels lose some precision).
inline bool sameHue(juce::Colour pixel, juce::Colour colour)
{
    return pixel.getAlpha() > 0 && near(pixel.withAlpha(1.0f), colour.withAlpha(1.0f), 10);
}

// The colour at a point given in component pixels, read from an image painted at `scale`.
inline juce::Colour at(const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
}
} // namespace ui_tests
