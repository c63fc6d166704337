/*
 * Builds the application window around a content component it owns as a member, and keeps the
 * title bar in proportion to that content. The constructor sizes the bar, attaches the content,
 * listens to it and then restores the stored position, which the destructor writes back. A later
 * resize of the content comes in through the listener and rescales the bar.
 */
#include "standalone/standalone_window.h"

#include "engine/identity.h"
#include "standalone/application_icon.h"
#include "standalone/standalone_settings.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_StandaloneWindow::Morlane_StandaloneWindow(StandalonePlayer& player, juce::PropertySet& settingsToUse)
    : juce::DocumentWindow(kProductName, Colours::background,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      settings(settingsToUse), content(player)
{
    setUsingNativeTitleBar(false);
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    setColour(juce::DocumentWindow::textColourId, Colours::white);
    setIcon(applicationIcon(64));
    setResizable(false, false);
    scaleTitleBar();
    // The content is a member, so the window must not delete it; the true makes the window follow
    // the content's size.
    setContentNonOwned(&content, true);
    content.addComponentListener(this);

    // -100000 stands for a position that was not stored; unless both values are there, the window
    // is centred on the primary display.
    const int x = settings.getIntValue(StandaloneSettings::windowXKey, -100000);
    const int y = settings.getIntValue(StandaloneSettings::windowYKey, -100000);
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (x != -100000 && y != -100000)
    {
        const auto area = displays.getDisplayForRect({x, y, getWidth(), getHeight()})->userArea;
        // A screen area from 0 to 1920 and a window 880 wide turn a stored x of 1500 into 1040.
        // The inner jmax keeps the limits in order when the window is larger than the area, which
        // pins it to the left or top edge.
        setTopLeftPosition(juce::jlimit(area.getX(), juce::jmax(area.getX(), area.getRight() - getWidth()), x),
                           juce::jlimit(area.getY(), juce::jmax(area.getY(), area.getBottom() - getHeight()), y));
    }
    else if (const auto* display = displays.getPrimaryDisplay())
    {
        setTopLeftPosition(display->userArea.getCentreX() - getWidth() / 2,
                           display->userArea.getCentreY() - getHeight() / 2);
    }
}

Morlane_StandaloneWindow::~Morlane_StandaloneWindow()
{
    content.removeComponentListener(this);
    settings.setValue(StandaloneSettings::windowXKey, getX());
    settings.setValue(StandaloneSettings::windowYKey, getY());
    // Detached here because the content member is destroyed before the base class is.
    clearContentComponent();
}

void Morlane_StandaloneWindow::scaleTitleBar()
{
    // The content's size as it laid itself out, kept whole under the new title bar.
    const int width = content.getWidth(), contentHeight = content.getHeight();
    const float scale = static_cast<float>(width) / static_cast<float>(Morlane_TransportStrip::kWidth);
    // A content width of 1320 is scale 1.5 and gives a bar of 39; the lower bound of 0.1 keeps at
    // least 3 pixels.
    const int height = juce::roundToInt(static_cast<float>(kTitleBarHeight) * juce::jmax(scale, 0.1f));
    // Resizing the content calls this again through the listener; its width is the same then, so
    // the equal height ends the recursion.
    if (height == getTitleBarHeight())
        return;
    setTitleBarHeight(height);
    if (width > 0 && contentHeight > 0)
        setContentComponentSize(width, contentHeight);
}

void Morlane_StandaloneWindow::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // The plug-in window was scaled (the window has followed its content already).
    if (wasResized)
        scaleTitleBar();
}

void Morlane_StandaloneWindow::closeButtonPressed()
{
    if (onClose != nullptr)
        onClose();
}
} // namespace morlane
