/*
 * Builds a pop-up menu from the trigger parameters' current values and turns the chosen item's
 * number back into a parameter change. A press runs mouseDown, which shows the result of create;
 * the number picked later reaches choose, which decodes it and passes the new value to set. Both
 * ends read the parameters through current, so ticks and changes rest on the same conversion. The
 * item numbers in the header are the only link between building and choosing, so the two must
 * change together.
 */
#include "ui/trigger_menu.h"

#include <cmath>

namespace morlane
{
namespace
{
// The values a menu item stands for compare to within a tenth, the parameters' texts' precision.
bool holds(float current, float value)
{
    return std::abs(current - value) < 0.05f;
}

// A null pointer yields the rule's default. Relaxed order is enough because each value is read on
// its own and guards no other data.
float load(const std::atomic<float>* value, const TriggerParameterRule& rule)
{
    return value != nullptr ? value->load(std::memory_order_relaxed) : rule.defaultValue;
}
} // namespace

// The order of the four raw values is the order in which current indexes them: mode, threshold,
// hold-off, one shot.
TriggerMenu::TriggerMenu(juce::AudioProcessorValueTreeState& state)
    : mode(state, kParameter_TriggerMode), threshold(state, kParameter_TriggerThreshold),
      holdoff(state, kParameter_TriggerHoldoff),
      oneShot(state, kParameter_OneShot), values{state.getRawParameterValue(kParameter_TriggerMode),
                                                 state.getRawParameterValue(kParameter_TriggerThreshold),
                                                 state.getRawParameterValue(kParameter_TriggerHoldoff),
                                                 state.getRawParameterValue(kParameter_OneShot)}
{
}

TriggerSettings TriggerMenu::current() const noexcept
{
    return convertTriggerParameters(load(values[0], kTriggerModeRule), load(values[1], kTriggerThresholdRule),
                                    load(values[2], kTriggerHoldoffRule), load(values[3], kOneShotRule));
}

juce::PopupMenu TriggerMenu::valueMenu(const Morlane_ParameterAttachment& attachment, float currentValue,
                                       const std::array<float, 7>& choices, int firstItem) const
{
    juce::PopupMenu menu;
    const auto* parameter = attachment.getParameter();
    if (parameter == nullptr)
        return menu;
    const auto text = [parameter](float value) { return parameter->getText(parameter->convertTo0to1(value), 0); };
    bool held = false;
    // This pass over all choices must come first: a hold-off of 24.96 counts as 25, but is also
    // less than 25, so the loop below would otherwise add it as an extra item.
    for (const float value : choices)
        held |= holds(currentValue, value);
    for (size_t i = 0; i < choices.size(); ++i)
    {
        // Needs the choices in ascending order. A threshold of -20 goes in between -24 and -18,
        // numbered 100 + 50 = 150.
        if (!held && currentValue < choices[i])
        {
            menu.addItem(firstItem + heldValueItem, text(currentValue), true, true);
            held = true;
        }
        menu.addItem(firstItem + static_cast<int>(i), text(choices[i]), true, holds(currentValue, choices[i]));
    }
    // Reached with a value above the last choice, such as a threshold of -3, which goes at the
    // end.
    if (!held)
        menu.addItem(firstItem + heldValueItem, text(currentValue), true, true);
    return menu;
}

juce::PopupMenu TriggerMenu::create() const
{
    const auto settings = current();
    const auto& modes = parameterDefinition(kTriggerModeIndex);
    juce::PopupMenu menu;
    menu.addSectionHeader("Trigger");
    // Mode numbers run up from 1 and must stay below oneShotItem, since choose tests the mode
    // range first.
    for (int i = 0; i < modes.numChoices; ++i)
        menu.addItem(firstModeItem + i, modes.choices[i], true, static_cast<int>(settings.mode) == i);
    menu.addSeparator();
    menu.addItem(oneShotItem, "One shot", true, settings.oneShot);
    menu.addSeparator();
    menu.addSubMenu("Audio threshold", valueMenu(threshold, settings.thresholdDb, kThresholdsDb, firstThresholdItem));
    menu.addSubMenu("Audio hold-off", valueMenu(holdoff, settings.holdoffMs, kHoldoffsMs, firstHoldoffItem));
    return menu;
}

void TriggerMenu::set(Morlane_ParameterAttachment& attachment, float currentValue, float plainValue)
{
    // Picking the ticked item opens no gesture, so the host sees no empty edit.
    if (holds(currentValue, plainValue))
        return;
    attachment.beginGesture();
    attachment.setPlainValue(plainValue);
    attachment.endGesture();
}

void TriggerMenu::choose(int item)
{
    // Read afresh, as the parameters may have moved while the menu was open; one shot flips from
    // its present value. Item 103 gives index 3, so -24 dB. Items 0, 150 and 250 fall in no range
    // and change nothing.
    const auto settings = current();
    // The index of the item among `count` from `first`, or -1.
    const auto among = [item](int first, size_t count)
    { return item >= first && item < first + static_cast<int>(count) ? item - first : -1; };

    const auto modes = static_cast<size_t>(parameterDefinition(kTriggerModeIndex).numChoices);
    if (const int m = among(firstModeItem, modes); m >= 0)
        set(mode, static_cast<float>(settings.mode), static_cast<float>(m));
    else if (item == oneShotItem)
        set(oneShot, settings.oneShot ? 1.0f : 0.0f, settings.oneShot ? 0.0f : 1.0f);
    else if (const int t = among(firstThresholdItem, kThresholdsDb.size()); t >= 0)
        set(threshold, settings.thresholdDb, kThresholdsDb[static_cast<size_t>(t)]);
    else if (const int h = among(firstHoldoffItem, kHoldoffsMs.size()); h >= 0)
        set(holdoff, settings.holdoffMs, kHoldoffsMs[static_cast<size_t>(h)]);
}

void TriggerMenu::mouseDown(const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    if (component == nullptr)
        return;
    auto menu = create();
    menu.setLookAndFeel(&component->getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea(component->getScreenBounds())
                             .withParentComponent(component->getParentComponent());
    // Chosen after the window that showed it may have closed: then nothing happens.
    menu.showMenuAsync(options,
                       [this, safe = juce::Component::SafePointer<juce::Component>(component)](int item)
                       {
                           if (safe != nullptr)
                               choose(item);
                       });
}
} // namespace morlane
