#pragma once

#include "ui/sequencer/canvas_layer.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace morlane
{
// Each trigger, marked briefly: when the audio thread tells of a new one (a note in the MIDI
// mode, a transient in the audio mode), a bright line just left of step 1, where the clock
// restarted, fading out over 150 ms. Only the line's strip is repainted while it fades, once
// more when it is gone, and nothing at all between triggers. A window opened after a trigger
// does not mark it.
class TriggerMark : public CanvasLayer
{
public:
    static constexpr double kLifetimeMs = 150.0;

    explicit TriggerMark(const std::atomic<juce::int64>& lastTrigger) noexcept;

    bool tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty) override;
    void paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) override;

    // The tick at a time (milliseconds of any steady clock): takes a new trigger, and adds the
    // mark's area to `dirty` while it shows and once after it faded.
    void advance(double nowMs, juce::RectangleList<int>& dirty);
    // How opaque the mark is, as the last tick left it (0: none shown).
    float getOpacity() const noexcept { return opacity; }

    // How opaque a mark is at an age: 1 as it appears, falling to 0 at its lifetime and after.
    static float opacityAt(double ageMs) noexcept;
    // The line (canvas coordinates), and what of the canvas it needs repainted at any scale.
    static juce::Rectangle<float> lineArea() noexcept;
    static juce::Rectangle<int> repaintArea() noexcept;

private:
    const std::atomic<juce::int64>& trigger;
    juce::int64 seenTrigger;
    double shownSince = 0.0;
    bool showing = false;
    float opacity = 0.0f;
};
} // namespace morlane
