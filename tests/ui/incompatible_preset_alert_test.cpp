/*
 * Checks the icon, title, message and single button of the warning for a preset that cannot be
 * read, without opening a dialog.
 */
#include "ui/incompatible_preset_alert.h"

#include <gtest/gtest.h>

namespace
{
TEST(IncompatiblePresetAlert, WarnsUnderTheProductsNameAboutTheRefusedPreset)
{
    // Names with dots must appear whole, not cut like a file extension, and an empty name leaves
    // an empty pair of quotes.
    for (const juce::String name : {"Other Maker", "two.dots.here", ""})
    {
        const auto options = morlane::incompatiblePresetAlertOptions(name);
        EXPECT_EQ(options.getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ(options.getTitle(), "Morlane Pulsane v3");
        EXPECT_EQ(options.getMessage(), "Unable to read data from preset \"" + name +
                                            "\": incompatible format. Please remove this file from the preset folder.");
        ASSERT_EQ(options.getNumButtons(), 1);
        EXPECT_EQ(options.getButtonText(0), TRANS("OK"));
    }
}
} // namespace
