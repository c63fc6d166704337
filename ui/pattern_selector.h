#pragma once

#include "engine/sequencer_data.h"
#include "ui/parameter_attachment.h"
#include "ui/parameter_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace morlane
{
// A row of eight boxes, one per pattern: numbered when the pattern has
// content, "-" when it is empty, the current one outlined in the primary
// colour. A press on a box selects that pattern.
class Morlane_PatternSelector : public juce::Component, public Morlane_ParameterListener, public juce::TooltipClient
{
public:
    enum ColourIds
    {
        primaryColourId = 0x2000400,   // outline and number of the current pattern
        primaryDimColourId = 0x2000401 // kept for the canvas's family; not drawn
    };

    explicit Morlane_PatternSelector(juce::AudioProcessorValueTreeState& state,
                                     const SequencerData* sequenceData = nullptr);
    ~Morlane_PatternSelector() override;

    // The patterns whose content the numbers show; without them every box shows "-".
    void setSequencerData(const SequencerData* newData) noexcept { sequenceData = newData; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) override;
    // The box under the pointer: which pattern, whether it plays and whether it has content.
    juce::String getTooltip() override;
    juce::String getTooltipAt(juce::Point<float> position) const;

private:
    float slotWidth() const { return static_cast<float>(getWidth() - 4) * 0.125f; }
    // The pattern number (1 to 8) of the box at x, 0 in the margins.
    int boxAt(float x) const;

    Morlane_ParameterAttachment attachment;
    const SequencerData* sequenceData = nullptr;
    float currentPattern = 0.0f; // plain value, 1 to 8
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_PatternSelector)
};
} // namespace morlane
