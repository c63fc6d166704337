/*
 * Keeps an alert window as a member and runs it modally with a callback, so show returns at once.
 */
#include "ui/owned_alert.h"

namespace morlane
{
OwnedAlert::OwnedAlert(juce::Component& source) : lookSource(source) {}

OwnedAlert::~OwnedAlert() = default;

void OwnedAlert::show(const juce::MessageBoxOptions& options, std::function<void(int)> answered)
{
    auto& look = lookSource.getLookAndFeel();
    // The button count is held to one or two: zero gives one button, three give two.
    alert.reset(look.createAlertWindow(options.getTitle(), options.getMessage(), options.getButtonText(0),
                                       options.getButtonText(1), {}, options.getIconType(),
                                       juce::jlimit(1, 2, options.getNumButtons()), nullptr));
    alert->setLookAndFeel(&look);
    const auto* shown = alert.get();
    alert->enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [owner = juce::WeakReference<OwnedAlert>(this), shown, answered](int result)
                               {
                                   // The raw pointer is only compared, so the answer of a window
                                   // that a later show replaced is dropped.
                                   if (owner == nullptr || owner->alert.get() != shown)
                                       return;
                                   // Released before the answer is passed on, so that answered may
                                   // call show again without losing the new alert.
                                   owner->alert.reset();
                                   if (answered)
                                       answered(result);
                               }),
                           false);
}
} // namespace morlane
