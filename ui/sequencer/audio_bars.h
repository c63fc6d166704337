#pragma once

#include "engine/audio_peaks.h"
#include "ui/sequencer/audio_layer.h"
#include "ui/sequencer/canvas_layer.h"

namespace morlane
{
// The audio behind the steps: at each slot of the cycle the input's level in a
// dark tone and the output's over it in the primary dim colour, rising from the
// Level lane's bottom on the gain scale the envelope shares; with depth above
// 100 % a line marks the dry level. Each tick takes the latest peaks of the
// pattern shown (audio_layer.h) and repaints only the slots whose levels
// changed, between the levels shown before and after.
class AudioBars : public CanvasLayer
{
public:
    explicit AudioBars(const AudioPeaks& peaks) : audioPeaks(peaks) {}

    bool tick(const CanvasFrame& shown, const CanvasFrame& next, juce::RectangleList<int>& dirty) override;
    void paint(juce::Graphics& g, const CanvasFrame& frame, const juce::Rectangle<float>& clip) override;

    const AudioLayer& getLevels() const noexcept { return levels; }

private:
    const AudioPeaks& audioPeaks;
    AudioLayer levels;
};
} // namespace morlane
