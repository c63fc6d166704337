#pragma once

#include "ui/editor_context.h"
#include "ui/editor_info.h"
#include "ui/label.h"
#include "ui/menu_button.h"
#include "ui/owned_alert.h"
#include "ui/pattern_selector.h"
#include "ui/preset_controller.h"
#include "ui/ratio_selector.h"
#include "ui/screen_placement.h"
#include "ui/sequencer/canvas.h"
#include "ui/sequencer/menu.h"
#include "ui/shape_button.h"
#include "ui/slider.h"
#include "ui/trigger_menu.h"
#include "ui/window_look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace morlane
{
// The window's content at its design size: every control, the canvas, the
// sequence menu and the preset strip, laid out once and scaled as a whole by
// the host-facing editor. Its 16 ms timer moves the play marker, shows the
// values of the step under the pointer in the title area (the trigger while
// nothing is hovered; a press there chooses it), refreshes the
// pattern selector, shows or hides the menu and tells the host about pattern
// edits. Ctrl+Z undoes a pattern edit or preset load, Ctrl+Shift+Z and Ctrl+Y
// redo it; a click anywhere in the window gives it the keyboard. It paints
// nothing itself: the host-facing editor's background shows wherever no
// control draws.
class Morlane_Editor : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    Morlane_Editor(const EditorContext& context, Morlane_EditorInfo& editorInfo);
    ~Morlane_Editor() override;

    void buttonClicked(juce::Button* button) override;
    void timerCallback() override;
    bool keyPressed(const juce::KeyPress& key) override;
    // The scale buttons' tooltips name the window's current scale; call after it changed.
    void describeScaleButtons();
    // Takes the scale read from the preferences, as far as the window fits the
    // user area of the display (the stored value stays for a larger screen).
    void restoreScale(float storedScale);

    // One host parameter's group: its name, its slider and its value text.
    struct ParameterGroup
    {
        ParameterGroup(juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

        juce::Label nameLabel;
        Morlane_Slider slider;
        Morlane_Label valueLabel;
    };

    EditorContext context;
    juce::AudioProcessorValueTreeState& parameters;
    PreferenceManager& preferenceManager;
    Morlane_EditorInfo& editorInfo;
    // The framework's own drawing (tooltips, the canvas menu, alerts) in the window's palette and typeface.
    Morlane_WindowLook windowLook;

    // In construction order, which is also the paint order of what they add.
    Morlane_ShapeButton scaleDownButton;
    Morlane_ShapeButton scaleUpButton;
    juce::Label titleLabel;
    // A press on the title area opens the trigger's menu (the area tells the trigger while idle).
    TriggerMenu triggerMenu;
    PresetController presetController;
    Morlane_Canvas canvas;
    Morlane_PatternSelector patternSelector;
    Morlane_MenuButton menuButton;
    Morlane_Menu menu;
    Morlane_RatioSelector ratioSelector;
    ParameterGroup swing;
    ParameterGroup shape;
    ParameterGroup lag;
    ParameterGroup depth;
    // Above everything, shown over the control under a resting pointer.
    juce::TooltipWindow tooltipWindow{nullptr, 700};
    // Tells of a damaged settings file, once.
    OwnedAlert settingsNotice{*this};
    // Where the window lies on the screen, as the pointer tells it.
    ScreenPlacement placement{*this, editorInfo.editor};

private:
    void layOut();
    void placeGroup(ParameterGroup& group, int x, int y, const juce::String& name, juce::Colour colour,
                    juce::Colour trackColour, bool centreMark);
    void applyScale();
    // The wanted scale as far as the window fits the user area of its display:
    // where it lies once it is on the screen, else as a size on the main display.
    float fittedScale(float wanted) const;
    // The title area while nothing is hovered: the tempo and what starts the pattern when notes or
    // the sound do, else the host's tempo and transport, or the product's name before any audio ran.
    juce::String idleTitle(const TriggerSettings& trigger) const;
    // What the first timer ticks do once: fit a window the host placed so that
    // it runs off the screen, and tell of a damaged settings file.
    void firstShown();
    // Gives the window the wanted scale as far as it fits where the window lies
    // now. An earlier fit may have been made at a place the framework had out
    // of date (before the pointer told the real one): the window then grows
    // back as far as the wanted scale fits, as it shrinks where it runs off.
    void fitToScreen();
    // Tells the audio thread whether this window shows the audio behind the steps.
    void watchAudio(bool watch);

    const juce::String productLine;
    bool watchingAudio = false;
    bool shownOnce = false;
    // The scale the window is fitted from: the stored one, or the one the user
    // chose last; the screen may show it smaller.
    float wantedScale = 1.0f;

    // Which patterns the pattern selector last showed with content.
    std::array<bool, kNumPatterns> shownPatternContent{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_Editor)
};
} // namespace morlane
