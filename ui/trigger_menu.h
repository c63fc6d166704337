#pragma once

#include "engine/parameter_table.h"
#include "ui/parameter_attachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace morlane
{
// The trigger parameters as a menu, opened by a press on the component it listens to (the
// window's title readout, which tells the trigger): the three modes, one shot, and submenus of
// a few thresholds and hold-offs for the audio mode. An item is ticked where it is the
// parameter's current value; a current threshold or hold-off that is none of the few is added
// in its place, ticked. Choosing an item is one host gesture on its parameter through its
// attachment, as a slider's drag is; the texts are the parameters' own. Message thread only.
class TriggerMenu : public juce::MouseListener
{
public:
    enum Item
    {
        firstModeItem = 1, // + the mode's choice index
        oneShotItem = 10,  // switches one shot on or off
        firstThresholdItem = 100,
        firstHoldoffItem = 200,
        heldValueItem = 50 // + the first item of a submenu: the current value, none of the few
    };
    static constexpr std::array<float, 7> kThresholdsDb{-48.0f, -36.0f, -30.0f, -24.0f, -18.0f, -12.0f, -6.0f};
    static constexpr std::array<float, 7> kHoldoffsMs{10.0f, 25.0f, 50.0f, 100.0f, 250.0f, 500.0f, 1000.0f};

    explicit TriggerMenu(juce::AudioProcessorValueTreeState& state);

    void mouseDown(const juce::MouseEvent& event) override;

    // The menu for the parameters' current values.
    juce::PopupMenu create() const;
    // What choosing an item does (0: dismissed, and a value already held: nothing).
    void choose(int item);
    // The trigger settings the parameters hold now, as the engine reads them.
    TriggerSettings current() const noexcept;

private:
    juce::PopupMenu valueMenu(const Morlane_ParameterAttachment& attachment, float currentValue,
                              const std::array<float, 7>& values, int firstItem) const;
    static void set(Morlane_ParameterAttachment& attachment, float currentValue, float plainValue);

    Morlane_ParameterAttachment mode, threshold, holdoff, oneShot;
    std::array<const std::atomic<float>*, 4> values{};
};
} // namespace morlane
