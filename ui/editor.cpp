/*
 * Builds and runs the content of the plug-in window at its unscaled design size. The constructor
 * wires the controls to the instance's parameters and pattern data, lays them out and starts a
 * timer. From then on the timer polls what the audio thread, the controls and the pattern data
 * hold and brings the title, the menu and the selector up to date. The window scale lives in the
 * shared editor info: a button click or a fit to the screen changes it there, then resizes the
 * outer window from it. Edits made in the canvas or the menu only leave a mark, which the timer
 * passes on to the host.
 */
#include "ui/editor.h"

#include "engine/host_position.h"
#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "engine/sequencer_rules.h"
#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/queued_input_wake.h"
#include "ui/settings_alert.h"

namespace morlane
{
namespace
{
// 1000 / 16 gives about 62 ticks a second, so what the timer polls shows up roughly one tick after
// it changed.
constexpr int kTimerIntervalMs = 16;
} // namespace

// The slider and the value text are bound to the same parameter ID, so both follow one host
// parameter. The name label stays empty until placeGroup fills it.
Morlane_Editor::ParameterGroup::ParameterGroup(juce::AudioProcessorValueTreeState& state,
                                               const juce::String& parameterID)
    : slider(state, parameterID), valueLabel(state, parameterID)
{
}

// Members are built in the header's order, not in the order of this list. presetController
// receives *this while the canvas, the menus and the sliders do not exist yet, and placement comes
// after editorInfo because its initialiser reads it.
Morlane_Editor::Morlane_Editor(const EditorContext& owner, Morlane_EditorInfo& info)
    : context(owner), parameters(owner.parameters), preferenceManager(owner.preferenceManager), editorInfo(info),
      triggerMenu(owner.parameters), presetController(*this, owner.presetManager, info.width), canvas(owner),
      patternSelector(owner.parameters, &owner.sequencerData), menu(owner.parameters, kParameter_PatternNumber),
      ratioSelector(owner.parameters), swing(owner.parameters, kParameter_SequencerSwing),
      shape(owner.parameters, kParameter_EnvelopeShape), lag(owner.parameters, kParameter_EnvelopeLag),
      depth(owner.parameters, kParameter_EnvelopeDepth),
      productLine(juce::String("Pulsane ") + kProductVersion + " envelope sequencer")
{
    windowLook.tooltipParent = this;
    // The lambda reads placement, which is declared after windowLook and so is destroyed before
    // it; the destructor detaches the look while both still exist.
    windowLook.screenCorrection = [this] { return placement.getCorrection(); };
    setLookAndFeel(&windowLook);
    setWantsKeyboardFocus(true);
    layOut();
    startTimer(kTimerIntervalMs);
}

// Undoes the constructor's registrations while the members are still alive. The look must be
// detached before windowLook is destroyed, and triggerMenu must leave titleLabel's listeners here
// because it is destroyed before the label, which would otherwise keep a dangling pointer.
Morlane_Editor::~Morlane_Editor()
{
    watchAudio(false);
    stopTimer();
    setLookAndFeel(nullptr);
    scaleUpButton.removeListener(this);
    scaleDownButton.removeListener(this);
    titleLabel.removeMouseListener(&triggerMenu);
}

// Passes on changes only: toggling the envelope layer calls this with an unchanged value and
// nothing reaches audioPeaks. The destructor's call with false therefore ends a watch only if one
// is running.
void Morlane_Editor::watchAudio(bool watch)
{
    // The audio thread measures the peaks only while a window shows them.
    if (watch != watchingAudio)
        context.audioPeaks.watch(watch);
    watchingAudio = watch;
}

// Positions are in design units (880 x 386 by default); the scale plays no part here. Children
// added later paint over earlier ones, so the order of the add calls matters where controls
// overlap, as the menu and the tooltip window do.
void Morlane_Editor::layOut()
{
    const int W = editorInfo.width;
    const int H = editorInfo.height;

    for (auto* button : {&scaleDownButton, &scaleUpButton})
    {
        button->setColour(Morlane_ShapeButton::foregroundColourId, Colours::grey);
        button->setColour(Morlane_ShapeButton::pressedColourId, Colours::white);
        button->addListener(this);
    }
    scaleDownButton.setBounds(0, 0, 20, 20);
    scaleDownButton.setShape(0);
    addAndMakeVisible(scaleDownButton);
    scaleUpButton.setBounds(W - 20, H - 20, 20, 20);
    scaleUpButton.setShape(1);
    addAndMakeVisible(scaleUpButton);
    describeScaleButtons();

    titleLabel.setBounds(15, 15, 200, 20);
    titleLabel.setText(productLine, juce::dontSendNotification);
    titleLabel.setFont(Fonts::title());
    titleLabel.setJustificationType(juce::Justification::left);
    titleLabel.setColour(juce::Label::textColourId, Colours::grey);
    addAndMakeVisible(titleLabel);
    // The false limits the listener to events on the label itself, without those of child
    // components.
    titleLabel.addMouseListener(&triggerMenu, false);

    // Pattern edits reach the host as a change of the plug-in's state, sent by the timer.
    const auto announce = [this] { context.stateChangeAnnouncer.markChanged(); };

    canvas.onPatternEdited = announce;
    // The layers over the Level lane are a preference of the user's, like the scale.
    canvas.showEnvelope = preferenceManager.getPreference(kShowEnvelopeKey, 1.0) != 0.0;
    canvas.showAudio = preferenceManager.getPreference(kShowAudioKey, 1.0) != 0.0;
    canvas.onLayersChanged = [this]
    {
        preferenceManager.setPreference(kShowEnvelopeKey, canvas.showEnvelope ? 1.0 : 0.0);
        preferenceManager.setPreference(kShowAudioKey, canvas.showAudio ? 1.0 : 0.0);
        watchAudio(canvas.showAudio);
    };
    // Setting the flags from the preferences does not run onLayersChanged, so the first watch has
    // to be started here.
    watchAudio(canvas.showAudio);
    canvas.setBounds(0, 42, W, 272);
    canvas.setColour(Morlane_Canvas::primaryColourId, Colours::blue);
    canvas.setColour(Morlane_Canvas::primaryDimColourId, Colours::darkBlue);
    canvas.setColour(Morlane_Canvas::secondaryColourId, Colours::yellow);
    canvas.setColour(Morlane_Canvas::secondaryDimColourId, Colours::darkYellow);
    addAndMakeVisible(canvas);

    patternSelector.setSequencerData(&context.sequencerData);
    patternSelector.setBounds(28, H - 52, 176, 20);
    patternSelector.setColour(Morlane_PatternSelector::primaryColourId, Colours::white);
    patternSelector.setColour(Morlane_PatternSelector::primaryDimColourId, Colours::darkWhite);
    addAndMakeVisible(patternSelector);

    menuButton.setBounds(patternSelector.getRight() + 8, patternSelector.getY(), 35, 20);
    menuButton.setColour(Morlane_MenuButton::foregroundColourId, Colours::white);
    menuButton.setColour(Morlane_MenuButton::backgroundColourId, Colours::background);
    addAndMakeVisible(menuButton);

    ratioSelector.setBounds(menuButton.getRight() + 12, H - 53, 64, 23);
    ratioSelector.setColour(Morlane_RatioSelector::foregroundColourId, Colours::white);
    ratioSelector.setColour(Morlane_RatioSelector::backgroundColourId, Colours::background);
    addAndMakeVisible(ratioSelector);

    // The row is chained from left to right, each control reading the bounds of one before it, so
    // the order of these calls is fixed. With the default size the ratio box ends at 323 and the
    // sliders start at 345, 477, 609 and 741. Depth's offset of 132 is the slider width of 110
    // plus the usual gap of 22.
    const int sliderY = H - 45;
    placeGroup(swing, ratioSelector.getRight() + 22, sliderY, "Swing", Colours::white, Colours::darkWhite, true);
    placeGroup(shape, swing.slider.getRight() + 22, sliderY, "Shape", Colours::yellow, Colours::darkYellow, true);
    placeGroup(lag, shape.slider.getRight() + 22, sliderY, "Lag", Colours::yellow, Colours::darkYellow, false);
    placeGroup(depth, lag.slider.getX() + 132, sliderY, "Depth", Colours::yellow, Colours::darkYellow, true);

    menu.sequencerData = &context.sequencerData;
    menu.editHistory = &context.editHistory;
    menu.onPatternEdited = announce;
    // Covers the ratio box and the four sliders: by default it spans x 259 to 853 and y 327 to
    // 361, while the last slider ends at 851 and 361. Widening the row means widening this too.
    menu.setBounds(ratioSelector.getX(), H - 59, 594, 34);
    menu.setColour(Morlane_Menu::foregroundColourId, Colours::white);
    menu.setColour(Morlane_Menu::backgroundColourId, Colours::grey);
    // Added hidden; timerCallback shows it once the menu button's flag is set.
    addChildComponent(menu);

    // A tip shown over a control must not take the press meant for it.
    tooltipWindow.setInterceptsMouseClicks(false, false);
    addChildComponent(tooltipWindow);
}

// Both labels start 12 units above the slider and are 20 high, so they overlap its top 8 units.
// They share one line, the name aligned left and the value aligned right.
void Morlane_Editor::placeGroup(ParameterGroup& group, int x, int y, const juce::String& name, juce::Colour colour,
                                juce::Colour trackColour, bool centreMark)
{
    group.slider.setBounds(x, y, 110, 20);
    group.slider.showsCentreMark = centreMark;
    group.slider.setColour(Morlane_Slider::foregroundColourId, colour);
    group.slider.setColour(Morlane_Slider::backgroundColourId, trackColour);
    addAndMakeVisible(group.slider);

    // The labels lie over the slider and let every click through to it.
    group.nameLabel.setBounds(x - 4, y - 12, 110, 20);
    group.nameLabel.setText(name, juce::dontSendNotification);
    group.nameLabel.setFont(Fonts::label());
    group.nameLabel.setJustificationType(juce::Justification::left);
    group.nameLabel.setColour(juce::Label::textColourId, colour);
    group.nameLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(group.nameLabel);

    group.valueLabel.setBounds(x + 4, y - 12, 110, 20);
    group.valueLabel.setJustificationType(juce::Justification::right);
    group.valueLabel.setColour(juce::Label::textColourId, colour);
    group.valueLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(group.valueLabel);
}

void Morlane_Editor::buttonClicked(juce::Button* button)
{
    const bool growing = button == &scaleUpButton;
    if (!growing && button != &scaleDownButton)
        return;
    // Must come before fittedScale, which takes the window's place on the screen from placement.
    placement.takeFromPressedPointer();
    // One step from the current scale, held within the limits: 1.0 becomes 1.1 or 0.9, and growing
    // at 2.0 stays at 2.0.
    const float asked = juce::jlimit(editorInfo.minimumScale, editorInfo.maximumScale,
                                     editorInfo.scale + (growing ? editorInfo.scaleStep : -editorInfo.scaleStep));
    // Enlarging stops where the window would run off the screen.
    editorInfo.scale = growing ? std::min(asked, fittedScale(asked)) : asked;

    applyScale();
    describeScaleButtons();
    // A scale the screen cut short is not stored: the one stored stays for a larger screen.
    if (editorInfo.scale == asked)
    {
        // The exact comparison works because an uncut scale is a plain copy of the asked one.
        // wantedScale is updated with the preference so that later fits start from the user's
        // choice.
        wantedScale = asked;
        preferenceManager.setPreference(kEditorScaleKey, static_cast<double>(editorInfo.scale));
    }
}

// Only sets the values and does not resize the window, so the caller has to size it from
// editorInfo afterwards. The limits are not applied here either; readEditorScale does that.
void Morlane_Editor::restoreScale(float storedScale)
{
    wantedScale = storedScale;
    editorInfo.scale = fittedScale(storedScale);
    describeScaleButtons();
}

// A window on the screen is measured from its real corner, one not yet showing from the corner of
// the main display's user area, so there only its size counts. For example, a wanted 2.0 on a user
// area of 1366 x 728 steps down to 1.5, since 880 x 1.6 = 1408 is too wide and 1320 fits. Without
// a display the wanted scale comes back unchanged.
float Morlane_Editor::fittedScale(float wanted) const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* window = editorInfo.editor;
    if (window != nullptr && window->isShowing())
    {
        const auto bounds = placement.screenBounds();
        if (const auto* display = displays.getDisplayForRect(bounds))
            return fitEditorScale(wanted, bounds.getTopLeft(), display->userArea, editorInfo);
        return wanted;
    }
    if (const auto* display = displays.getPrimaryDisplay())
        return fitEditorScale(wanted, display->userArea.getTopLeft(), display->userArea, editorInfo);
    return wanted;
}

// Runs on every tick but returns at once until the outer window is really showing, because before
// that its place on the screen means nothing.
void Morlane_Editor::firstShown()
{
    if (shownOnce || editorInfo.editor == nullptr || !editorInfo.editor->isShowing())
        return;
    shownOnce = true;
    fitToScreen();
    // Once the pointer tells where an embedded window really lies, it is fitted again.
    placement.onFirstPlaced = [this] { fitToScreen(); };
    if (const auto damaged = preferenceManager.takeDamagedFileNotice())
        settingsNotice.show(damagedSettingsAlertOptions(*damaged));
}

void Morlane_Editor::fitToScreen()
{
    const float fitted = fittedScale(wantedScale);
    // Skips applyScale when nothing changes, as that hides and shows the window. The fitted scale
    // is not written to the preferences.
    if (fitted != editorInfo.scale)
    {
        editorInfo.scale = fitted;
        applyScale();
        describeScaleButtons();
    }
}

// Relaxed loads are enough: the values are only displayed, and a stale one is replaced on a later
// tick.
juce::String Morlane_Editor::idleTitle(const TriggerSettings& trigger) const
{
    // Notes or the sound start the pattern whatever the transport does: the readout tells that.
    if (trigger.mode != TriggerMode::sync)
        return triggerReadout(context.hostTempo.load(std::memory_order_relaxed), trigger);
    const auto transport = static_cast<HostTransport>(context.hostTransport.load(std::memory_order_relaxed));
    if (transport == HostTransport::unknown)
        return productLine;
    return transportReadout(context.hostTempo.load(std::memory_order_relaxed), transport == HostTransport::playing);
}

void Morlane_Editor::describeScaleButtons()
{
    scaleDownButton.setTooltip(scaleButtonTooltip(false, editorInfo.scale));
    scaleUpButton.setTooltip(scaleButtonTooltip(true, editorInfo.scale));
}

// Returning false leaves the key to the parent components. Ctrl+Z and the redo keys count as
// handled even when the history has nothing to undo or redo; Ctrl+Shift+Y is not taken.
bool Morlane_Editor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown() || mods.isAltDown())
        return false;
    const int code = key.getKeyCode();
    // Both cases are accepted, as the key code may arrive as either letter.
    const bool z = code == 'z' || code == 'Z';
    const bool y = code == 'y' || code == 'Y';
    if (z && !mods.isShiftDown())
    {
        context.editHistory.undo();
        return true;
    }
    if ((z && mods.isShiftDown()) || (y && !mods.isShiftDown()))
    {
        context.editHistory.redo();
        return true;
    }
    return false;
}

// Resizes the outer window to the current scale and keeps its top left corner. Sizes are
// truncated: 1.1 gives 968 x 424, from 424.6. Without an outer window the new scale is kept but
// nothing is resized.
void Morlane_Editor::applyScale()
{
    auto* window = editorInfo.editor;
    if (window == nullptr)
        return;
    // While hidden the window does not count as showing, so a call to fittedScale between these
    // lines would measure against the main display instead.
    window->setVisible(false);
    window->setBounds(window->getX(), window->getY(), editorInfo.scaledWidth(), editorInfo.scaledHeight());
    window->setVisible(true);
}

void Morlane_Editor::timerCallback()
{
    // Input the display's connection took in while the framework asked it something.
    QueuedInputWake::wakeIfInputWaits(*this);
    // The canvas repaints what the new play step and any edit changed.
    canvas.setPlayStep(context.currentStep.load(std::memory_order_relaxed));
    firstShown();
    // The title area reads out the step under the pointer, or the step length while the ratio box
    // is hovered or dragged (in white and in the smaller label font, so that the longest readout
    // fits its width), and tells the host's tempo and transport otherwise.
    auto readout = canvas.getReadout();
    if (readout.isEmpty() && ratioSelector.isMouseOverOrDragging(true))
        readout = ratioReadout(juce::roundToInt(parameters.getRawParameterValue(kParameter_SequencerRateN)->load()),
                               juce::roundToInt(parameters.getRawParameterValue(kParameter_SequencerRateD)->load()));
    const bool reading = readout.isNotEmpty();
    // The label's current font serves as the memory of which state is shown, so font and colour
    // change only on a switch. This relies on the title and label fonts being different, here 13
    // and 11 points.
    if (reading != (titleLabel.getFont() == Fonts::label()))
    {
        titleLabel.setFont(reading ? Fonts::label() : Fonts::title());
        titleLabel.setColour(juce::Label::textColourId, reading ? Colours::white : Colours::grey);
    }
    // Read once per tick so that the title and its tip describe the same trigger settings.
    const auto trigger = triggerMenu.current();
    titleLabel.setText(reading ? readout : idleTitle(trigger), juce::dontSendNotification);
    if (const auto tip = triggerTooltip(trigger); tip != titleLabel.getTooltip())
        titleLabel.setTooltip(tip);
    // The selector's numbers mark the patterns with content, which the canvas,
    // the menu and preset loads change; it repaints when one of them changed.
    std::array<bool, kNumPatterns> content{};
    for (int pattern = 0; pattern < kNumPatterns; ++pattern)
        content[static_cast<size_t>(pattern)] = patternHasContent(context.sequencerData, pattern);
    if (content != shownPatternContent)
    {
        shownPatternContent = content;
        patternSelector.repaint();
    }

    // The button's flag is the one source of the open state. The menu follows it on the next tick,
    // and setVisible is called only when the two differ.
    const bool open = menuButton.menuOpen;
    if (open && !menu.isVisible())
        menu.setVisible(true);
    else if (!open && menu.isVisible())
        menu.setVisible(false);

    presetController.showEditedMark();
    // Sends on what the edit callbacks marked since the last tick, so the host is told from the
    // timer and not from inside an edit.
    context.stateChangeAnnouncer.flush();
}
} // namespace morlane
