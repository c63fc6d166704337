#include "hosted_plugin.h"
#include "real_window.h"
#include "support/host/bundle_under_test.h"
#include "window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
using namespace window_test;

// Parameter indices as the host lists them.
constexpr int kPatternNumber = 0;
constexpr int kSwing = 3;
constexpr int kDepth = 6;

int yellowIn(const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels(image, area, layout::yellow, 40);
}

// The level outline of a step at a level: a short yellow run across its cell.
juce::Rectangle<int> levelLine(int step, float level)
{
    return {layout::gridX + step * layout::stepPitch + 3, layout::levelY(level) - 2, 16, 5};
}

// The centres of the menu's items, found as runs of text pixels along the strip.
std::vector<int> menuItemCentres(const juce::Image& image)
{
    const auto strip = layout::menu.reduced(0, 8);
    std::vector<int> centres;
    int runStart = -1, lastText = -100;
    for (int x = strip.getX(); x < strip.getRight(); ++x)
    {
        const bool text = countPixels(image, {x, strip.getY(), 1, strip.getHeight()}, layout::white, 60) > 0;
        if (text)
        {
            if (x - lastText > 8)
            {
                if (runStart >= 0)
                    centres.push_back((runStart + lastText) / 2);
                runStart = x;
            }
            lastText = x;
        }
    }
    if (runStart >= 0)
        centres.push_back((runStart + lastText) / 2);
    return centres;
}

TEST_F(RealWindow, OpensAtTheDesignSizeWithEveryControl)
{
    open();
    EXPECT_EQ(plugin->windowSize(), juce::Rectangle<int>(0, 0, 880, 386));
    // The background shows wherever no control draws.
    EXPECT_GT(countPixels(shot, {0, 316, 20, 16}, layout::background), 300);
    // The canvas's lanes, the sliders' labels and tracks, the preset strip's glyphs.
    // (Two cells far apart, so that the playing step's band lies over one of them at most.)
    EXPECT_GT(std::max(countPixels(shot, layout::levelCell(0), layout::darker, 2),
                       countPixels(shot, layout::levelCell(16), layout::darker, 2)),
              1000);
    EXPECT_GT(yellowIn(shot, layout::depthSlider), 30);
    EXPECT_GT(countPixels(shot, layout::swingSlider, layout::white, 40), 30);
    for (const auto& button : {layout::previousButton, layout::nextButton, layout::browseButton, layout::saveButton})
        EXPECT_GT(countPixels(shot, button, layout::white, 60), 5);
    EXPECT_GT(countPixels(shot, layout::presetName, layout::white, 60), 20) << "the name \"Default\"";
}

// A user's session in the window, step by step; after each step the host's view
// of the processor and a screenshot both show the change.
TEST_F(RealWindow, DrawsLevelsChangesPatternDragsASliderRunsAMenuCommandAndScales)
{
    const auto id = open();
    Pointer pointer(id);

    // Draw a level: step 5 of pattern 1 at a quarter.
    ASSERT_GT(yellowIn(shot, levelLine(4, 1.0f)), 8) << "a new pattern is flat at the top";
    const auto boxText = [](int k) { return juce::Rectangle<int>(layout::patternBox(k).x - 5, 338, 10, 12); };
    const auto emptyMark = shot.getClippedImage(boxText(1)).createCopy(); // "-": pattern 1 has no content yet
    plugin->resetEvents();
    pointer.click(layout::stepCentreX(4), layout::levelY(0.25f));
    EXPECT_TRUE(waitUntil([&] { return std::abs(plugin->stepValue(0, 0, 4) - 0.25f) < 0.01f; }))
        << plugin->stepValue(0, 0, 4);
    EXPECT_TRUE(
        waitForPicture(id, [](const juce::Image& i)
                       { return yellowIn(i, levelLine(4, 0.25f)) > 8 && yellowIn(i, levelLine(4, 1.0f)) == 0; }));
    // The pattern selector numbers the pattern now that it has content.
    EXPECT_TRUE(waitForPicture(
        id, [&](const juce::Image& i)
        { return countDifferentPixels(i.getClippedImage(boxText(1)), emptyMark, emptyMark.getBounds(), 40) > 5; }))
        << "box 1 shows \"1\" instead of \"-\"";
    // The host is told that the project changed, and the edit was no parameter edit.
    EXPECT_TRUE(waitUntil([&] { return plugin->nonParameterStateChanges() > 0; }));
    EXPECT_EQ(plugin->gestureBegins(kPatternNumber), 0);

    // The menu: open it, run Reset, close it.
    pointer.click(layout::menuButton.getCentreX(), layout::menuButton.getCentreY());
    ASSERT_TRUE(waitForPicture(id, [](const juce::Image& i)
                               { return countPixels(i, layout::menu.reduced(12, 4), layout::darker, 2) > 8000; }))
        << "the menu covers the sliders";
    const auto items = menuItemCentres(shot);
    ASSERT_EQ(items.size(), 11u) << "Copy Paste Reset Trim Invert Reverse Evolve Randomize Left Right Loop";
    plugin->resetEvents();
    pointer.click(items[2], layout::menu.getCentreY());
    EXPECT_TRUE(waitUntil([&] { return plugin->stepValue(0, 0, 4) == 1.0f; })) << plugin->stepValue(0, 0, 4);
    EXPECT_TRUE(waitForPicture(id, [](const juce::Image& i) { return yellowIn(i, levelLine(4, 0.25f)) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return plugin->nonParameterStateChanges() > 0; }));
    juce::Thread::sleep(450); // the next press on the button is no double click
    pointer.click(layout::menuButton.getCentreX(), layout::menuButton.getCentreY());
    EXPECT_TRUE(waitForPicture(id,
                               [](const juce::Image& i)
                               {
                                   return countPixels(i, layout::menu.reduced(12, 4), layout::darker, 2) < 1000 &&
                                          yellowIn(i, layout::depthSlider) > 30;
                               }))
        << "closed, the sliders show again";

    // Change the pattern: the host sees a gesture and the new value; the
    // selector highlights box 3 and the canvas shows pattern 3.
    pointer.click(layout::stepCentreX(6), layout::levelY(0.5f));
    ASSERT_TRUE(waitUntil([&] { return std::abs(plugin->stepValue(0, 0, 6) - 0.5f) < 0.01f; }));
    plugin->resetEvents();
    const auto box = layout::patternBox(3);
    pointer.click(box.x, box.y);
    EXPECT_TRUE(waitUntil([&] { return std::abs(plugin->parameterValue(kPatternNumber) - 2.0f / 7.0f) < 0.001f; }))
        << plugin->parameterValue(kPatternNumber);
    EXPECT_TRUE(waitUntil([&] { return plugin->gestureEnds(kPatternNumber) == 1; }));
    EXPECT_EQ(plugin->gestureBegins(kPatternNumber), 1);
    EXPECT_TRUE(waitForPicture(id,
                               [&](const juce::Image& i)
                               {
                                   const auto boxArea = [](int k)
                                   { return juce::Rectangle<int>(layout::patternBox(k).x - 9, 336, 18, 16); };
                                   // The current box is drawn in white, the others in grey.
                                   return countPixels(i, boxArea(3), layout::white, 100) > 20 &&
                                          countPixels(i, boxArea(1), layout::white, 100) == 0 &&
                                          yellowIn(i, levelLine(6, 1.0f)) > 8; // pattern 3 is still flat
                               }));

    // Drag the depth slider from its thumb to a quarter of its travel.
    plugin->resetEvents();
    const float depthBefore = plugin->parameterValue(kDepth);
    const int sliderY = layout::depthSlider.getCentreY();
    const int thumbX = layout::depthSlider.getX() + 5 + juce::roundToInt(depthBefore * 99.0f);
    const int targetX = layout::depthSlider.getX() + 5 + juce::roundToInt(0.25f * 99.0f);
    pointer.drag({thumbX, sliderY}, {targetX, sliderY});
    EXPECT_TRUE(waitUntil([&] { return std::abs(plugin->parameterValue(kDepth) - 0.25f) < 0.015f; }))
        << plugin->parameterValue(kDepth);
    EXPECT_TRUE(waitUntil([&] { return plugin->gestureEnds(kDepth) == 1; }));
    EXPECT_EQ(plugin->gestureBegins(kDepth), 1);
    EXPECT_GT(plugin->parameterChanges(kDepth), 0);
    EXPECT_TRUE(waitForPicture(id,
                               [&](const juce::Image& i) {
                                   return yellowIn(i, {targetX - 4, sliderY - 3, 8, 6}) > 10 &&
                                          yellowIn(i, {thumbX - 4, sliderY - 3, 8, 6}) < 10;
                               }))
        << "the thumb moved";
    EXPECT_NEAR(plugin->parameterText(kDepth).getFloatValue(), 50.0f, 1.5f) << plugin->parameterText(kDepth);

    // The scale-up button: the window grows to 1.1 and the scale is stored.
    pointer.click(layout::scaleUp.getCentreX(), layout::scaleUp.getCentreY());
    EXPECT_TRUE(waitForSize(*plugin, id, {0, 0, 968, 424}));
    EXPECT_TRUE(waitUntil([] { return settingsFile().loadFileAsString().contains("1.1"); }))
        << settingsFile().loadFileAsString();
    // Scaled as a whole: the depth thumb is where 1.1 times its design place lies.
    EXPECT_TRUE(waitForPicture(
        id, [&](const juce::Image& i)
        { return yellowIn(i, layout::at(juce::Rectangle<int>(targetX - 4, sliderY - 3, 8, 6), 1.1f)) > 10; }));
}

// The scale survives closing and reopening the window and a new instance; a
// scale stored as text that is no finite number opens the window at 1.0.
TEST_F(RealWindow, TheScaleSurvivesReopeningAndANewInstance)
{
    auto id = open();
    // The window grows on the press, before the button is released.
    Pointer pointer(id);
    pointer.moveTo(layout::scaleUp.getCentreX(), layout::scaleUp.getCentreY());
    pointer.press();
    EXPECT_TRUE(waitForSize(*plugin, id, {0, 0, 968, 424}));
    pointer.release();
    juce::Thread::sleep(450);
    Pointer(id).click(layout::at(layout::scaleUp.getCentre(), 1.1f).x, layout::at(layout::scaleUp.getCentre(), 1.1f).y);
    ASSERT_TRUE(waitForSize(*plugin, id, {0, 0, 1056, 463}));

    plugin->closeWindow();
    id = open();
    EXPECT_EQ(plugin->windowSize(), juce::Rectangle<int>(0, 0, 1056, 463));

    juce::String error;
    auto second = HostedPlugin::load(host::bundleUnderTest(), error);
    ASSERT_NE(second, nullptr) << error.toStdString();
    plugin->closeWindow();
    const auto secondId = open(*second);
    EXPECT_EQ(second->windowSize(), juce::Rectangle<int>(0, 0, 1056, 463));
    // The scale-down button, at the top left, shrinks it again.
    Pointer(secondId).click(5, 5);
    EXPECT_TRUE(waitForSize(*second, secondId, {0, 0, 968, 424}));
    second.reset();

    for (const auto* text : {"nan", "inf", "-inf"})
    {
        juce::String error2;
        auto fresh = HostedPlugin::load(host::bundleUnderTest(), error2);
        ASSERT_NE(fresh, nullptr);
        settingsFile().replaceWithText(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"EditorScale\" "
            "val=\"" +
            juce::String(text) + "\"/>\n</PROPERTIES>\n");
        open(*fresh);
        EXPECT_EQ(fresh->windowSize(), juce::Rectangle<int>(0, 0, 880, 386)) << text;
    }
}

// Saving and loading presets through the dialogs. Where the desktop has no
// dialog of its own (as here: no zenity, no kdialog), the framework's own
// dialog appears, and it saves and loads.
TEST_F(RealWindow, SavesAndLoadsPresetsThroughTheFrameworksDialog)
{
    const juce::File presets("~/.local/share/Morlane/Pulsane v3/Presets");
    presets.getChildFile("Factory").createDirectory();
    presets.getChildFile("User").createDirectory();
    const auto target = presets.getChildFile("User/Mine.ml");

    const auto id = open();
    Pointer pointer(id);
    // While the host plays, a value it sets reaches the plug-in with the next block: the
    // preset is saved and loaded once the plug-in holds it (else the later one wins).
    const auto pluginHoldsSwing = [&](float normalised)
    {
        return waitUntil(
            [&]
            {
                const auto document = plugin->stateDocument();
                auto* parameters = document != nullptr ? document->getChildByName("Parameters") : nullptr;
                auto* swing = parameters != nullptr ? parameters->getChildByAttribute("id", "SequencerSwing") : nullptr;
                return swing != nullptr &&
                       std::abs(swing->getDoubleAttribute("value") - (20.0 + 60.0 * normalised)) < 0.01;
            });
    };
    plugin->setParameterValue(kSwing, 0.2f);
    ASSERT_TRUE(pluginHoldsSwing(0.2f));
    const auto nameBefore = shot.getClippedImage(layout::presetName);

    pointer.click(layout::saveButton.getCentreX(), layout::saveButton.getCentreY());
    // It opens at the current preset's name in the (empty) user folder.
    ASSERT_TRUE(useFileDialog("Save Preset", target, DialogOpens::elsewhere)) << "the framework's save dialog";
    EXPECT_TRUE(waitUntil([&] { return target.existsAsFile(); }));
    EXPECT_TRUE(target.loadFileAsString().contains("<Morlane product=\"Pulsane v3\""));
    auto document = plugin->stateDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getStringAttribute("presetPath"), target.getFullPathName());
    EXPECT_TRUE(waitForPicture(id,
                               [&](const juce::Image& i) {
                                   return countDifferentPixels(i.getClippedImage(layout::presetName), nameBefore,
                                                               nameBefore.getBounds()) > 20;
                               }))
        << "the name button shows \"Mine\"";

    plugin->setParameterValue(kSwing, 0.9f);
    ASSERT_TRUE(pluginHoldsSwing(0.9f));
    pointer.click(layout::presetName.getCentreX(), layout::presetName.getCentreY());
    ASSERT_TRUE(useFileDialog("Load Preset", target, DialogOpens::atAnExistingFile)) << "the framework's load dialog";
    EXPECT_TRUE(waitUntil([&] { return std::abs(plugin->parameterValue(kSwing) - 0.2f) < 0.001f; }))
        << plugin->parameterValue(kSwing);
}

// The preset strip as a user meets it: a name saved without ".ml" gets it,
// saving onto a preset asks first (Cancel keeps the file, Replace writes it),
// and the name shows an edit of the canvas or a slider until the next load.
TEST_F(RealWindow, PresetStripAddsTheExtensionAsksBeforeReplacingAndMarksEdits)
{
    const juce::File presets("~/.local/share/Morlane/Pulsane v3/Presets");
    presets.getChildFile("Factory").createDirectory();
    presets.getChildFile("User").createDirectory();
    const auto named = presets.getChildFile("User/My Gate");
    const auto written = presets.getChildFile("User/My Gate.ml");
    written.deleteFile();

    const auto id = open();
    Pointer pointer(id);
    // The name's part of the strip clear of the title area, which reads out the step under the pointer.
    const auto nameArea = layout::presetName.withTrimmedLeft(16);
    // The save dialog opens at the current preset's name in the user folder.
    const auto saveAs = [&](const juce::File& file, DialogOpens opens)
    {
        pointer.click(layout::saveButton.getCentreX(), layout::saveButton.getCentreY());
        return useFileDialog("Save Preset", file, opens);
    };
    const auto edited = [&]
    {
        const auto document = plugin->stateDocument();
        return document != nullptr && document->getBoolAttribute("presetEdited");
    };
    const auto nameLooksLike = [&](const juce::Image& expected)
    {
        return waitForPicture(
            id, [&](const juce::Image& i)
            { return countDifferentPixels(i.getClippedImage(nameArea), expected, expected.getBounds()) < 5; });
    };
    const auto nameDiffersFrom = [&](const juce::Image& other)
    {
        return waitForPicture(
            id, [&](const juce::Image& i)
            { return countDifferentPixels(i.getClippedImage(nameArea), other, other.getBounds()) > 20; });
    };

    // Saved without an extension: written with it, and the name shows "My Gate" unmarked.
    plugin->setParameterValue(kSwing, 0.2f);
    ASSERT_TRUE(waitUntil(edited)) << "the swing differs from the default preset";
    ASSERT_TRUE(saveAs(named, DialogOpens::elsewhere)) << "the framework's save dialog";
    ASSERT_TRUE(waitUntil([&] { return written.existsAsFile(); }));
    EXPECT_FALSE(named.exists());
    EXPECT_TRUE(waitUntil([&] { return !edited(); }));
    auto document = plugin->stateDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->getStringAttribute("presetPath"), written.getFullPathName());
    ASSERT_TRUE(
        waitForPicture(id, [&](const juce::Image& i) { return countPixels(i, nameArea, layout::white, 60) > 20; }));
    juce::Thread::sleep(100);
    shot = screenshot(id);
    const auto clean = shot.getClippedImage(nameArea).createCopy();

    // A canvas edit marks the name; the host's state says so too.
    pointer.click(layout::stepCentreX(9), layout::levelY(0.5f));
    EXPECT_TRUE(waitUntil(edited));
    EXPECT_TRUE(nameDiffersFrom(clean)) << "the name shows the edited mark";
    const auto marked = shot.getClippedImage(nameArea).createCopy();

    // Saving onto the preset asks; Cancel (Escape) leaves the file as it was.
    const auto first = written.loadFileAsString();
    ASSERT_TRUE(saveAs(named, DialogOpens::atAnExistingFile));
    ASSERT_TRUE(answerWindow("Replace Preset", "Escape")) << "the replace question";
    juce::Thread::sleep(200);
    EXPECT_EQ(written.loadFileAsString(), first);
    EXPECT_TRUE(edited());

    // Replace (Return) writes it and clears the mark.
    ASSERT_TRUE(saveAs(written, DialogOpens::atAnExistingFile));
    ASSERT_TRUE(answerWindow("Replace Preset", "Return")) << "the replace question";
    EXPECT_TRUE(waitUntil([&] { return written.loadFileAsString() != first; }));
    EXPECT_TRUE(waitUntil([&] { return !edited(); }));
    EXPECT_TRUE(nameLooksLike(clean)) << "unmarked again";

    // A slider drag marks it; loading the preset clears it.
    const int sliderY = layout::depthSlider.getCentreY();
    const int thumbX = layout::depthSlider.getX() + 5 + juce::roundToInt(plugin->parameterValue(kDepth) * 99.0f);
    pointer.drag({thumbX, sliderY}, {layout::depthSlider.getX() + 20, sliderY});
    EXPECT_TRUE(waitUntil(edited));
    EXPECT_TRUE(nameLooksLike(marked)) << "the mark after a slider drag";
    plugin->resetEvents();
    pointer.click(layout::presetName.getCentreX(), layout::presetName.getCentreY());
    ASSERT_TRUE(useFileDialog("Load Preset", written, DialogOpens::atAnExistingFile)) << "the framework's load dialog";
    EXPECT_TRUE(waitUntil([&] { return !edited(); }));
    EXPECT_TRUE(nameLooksLike(clean)) << "a load clears the mark";
    EXPECT_TRUE(waitUntil([&] { return plugin->nonParameterStateChanges() > 0; })) << "the host is told of the load";
    EXPECT_TRUE(waitUntil([&] { return std::abs(plugin->stepValue(0, 0, 9) - 0.5f) < 0.01f; }))
        << "the canvas edit was saved with the replace";
}

// Text pixels of a menu row: bright for an item that can be chosen, dim for a greyed one.
int brightTextIn(const juce::Image& image, juce::Rectangle<int> row)
{
    return countPixels(image, row, layout::white, 50);
}

// Undo and redo as a user reaches them: Ctrl+Z and Ctrl+Shift+Z once a click
// gave the window the keyboard, a menu command undone, the canvas's
// right-click menu, and the history still there after the window was closed.
TEST_F(RealWindow, UndoesAndRedoesWithTheKeysAndTheCanvasMenu)
{
    auto id = open();
    Pointer pointer(id);
    const auto level = [&] { return plugin->stepValue(0, 0, 4); };
    const auto shows = [&](float value)
    {
        return waitForPicture(id, [value](const juce::Image& i)
                              { return yellowIn(i, levelLine(4, value)) > 8 && yellowIn(i, levelLine(4, 0.6f)) == 0; });
    };

    pointer.click(layout::stepCentreX(4), layout::levelY(0.25f));
    ASSERT_TRUE(waitUntil([&] { return std::abs(level() - 0.25f) < 0.01f; })) << level();
    ASSERT_TRUE(shows(0.25f));

    pointer.key("ctrl+z");
    EXPECT_TRUE(waitUntil([&] { return level() == 1.0f; })) << "the state chunk has the old value: " << level();
    EXPECT_TRUE(shows(1.0f)) << "and the canvas shows it";
    pointer.key("ctrl+shift+z");
    EXPECT_TRUE(waitUntil([&] { return std::abs(level() - 0.25f) < 0.01f; })) << level();
    EXPECT_TRUE(shows(0.25f));

    // Reset from the menu, undone.
    pointer.click(layout::menuButton.getCentreX(), layout::menuButton.getCentreY());
    ASSERT_TRUE(waitForPicture(id, [](const juce::Image& i)
                               { return countPixels(i, layout::menu.reduced(12, 4), layout::darker, 2) > 8000; }));
    const auto items = menuItemCentres(shot);
    ASSERT_EQ(items.size(), 11u);
    pointer.click(items[2], layout::menu.getCentreY());
    EXPECT_TRUE(waitUntil([&] { return level() == 1.0f; })) << level();
    pointer.key("ctrl+z");
    EXPECT_TRUE(waitUntil([&] { return std::abs(level() - 0.25f) < 0.01f; })) << "Reset undone: " << level();
    EXPECT_TRUE(shows(0.25f));
    juce::Thread::sleep(450);
    pointer.click(layout::menuButton.getCentreX(), layout::menuButton.getCentreY());

    // The right button opens the canvas menu and edits nothing: "Undo Draw Level" and
    // "Redo Reset", both available. Choosing the first undoes the level.
    const auto rightClickMenu = [&]
    {
        pointer.click(layout::stepCentreX(12), layout::levelY(0.6f), 3);
        juce::Rectangle<int> area;
        waitForPicture(id, [&](const juce::Image& i) { return (area = popupMenuArea(i)).getHeight() > 30; });
        return area;
    };
    auto popup = rightClickMenu();
    ASSERT_GT(popup.getHeight(), 30) << "a menu opened beside the pointer";
    auto rows = menuRows(shot, popup);
    ASSERT_EQ(rows.size(), 4u) << "Undo, Redo, Show envelope, Show audio";
    EXPECT_GT(brightTextIn(shot, rows[0]), 20) << "Undo Draw Level";
    EXPECT_GT(brightTextIn(shot, rows[1]), 20) << "Redo Reset";
    EXPECT_EQ(plugin->stepValue(0, 0, 12), 1.0f) << "the right button draws nothing";
    // The menu watches the button's state as a hand holds it, not as an instant click.
    pointer.moveTo(rows[0].getCentreX(), rows[0].getCentreY());
    juce::Thread::sleep(150);
    pointer.press();
    juce::Thread::sleep(150);
    pointer.release();
    EXPECT_TRUE(waitUntil([&] { return level() == 1.0f; })) << level();
    EXPECT_TRUE(shows(1.0f));

    // Nothing left to undo: the Undo item is greyed; Redo names the level drawn.
    juce::Thread::sleep(300);
    popup = rightClickMenu();
    ASSERT_GT(popup.getHeight(), 30);
    rows = menuRows(shot, popup);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(brightTextIn(shot, rows[0]), 0) << "Undo, greyed";
    EXPECT_GT(countPixels(shot, rows[0], juce::Colour(0xFF797979), 30), 10) << "Undo, greyed";
    EXPECT_GT(brightTextIn(shot, rows[1]), 20) << "Redo Draw Level";
    pointer.key("Escape");
    EXPECT_TRUE(waitForPicture(id, [](const juce::Image& i) { return popupMenuArea(i).isEmpty(); }));

    // A window opened again has the same history.
    plugin->closeWindow();
    id = open();
    Pointer again(id);
    // Once it shows the pattern (its first ticks done), a click on the window's background:
    // it takes the keyboard, nothing else happens.
    ASSERT_TRUE(shows(1.0f));
    again.click(10, 330);
    again.key("ctrl+shift+z");
    EXPECT_TRUE(waitUntil([&] { return std::abs(level() - 0.25f) < 0.01f; })) << "redone: " << level();
    again.key("ctrl+z");
    EXPECT_TRUE(waitUntil([&] { return level() == 1.0f; })) << "undone: " << level();
    EXPECT_TRUE(shows(1.0f));
}

// The mean of blue over red among the pixels of an area: the output's tone (the primary dim
// blue over the input's grey) against the input's alone.
double blueness(const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            sum += static_cast<double>(c.getBlue()) - static_cast<double>(c.getRed());
        }
    return sum / (area.getWidth() * area.getHeight());
}

// The audio behind the steps in the real window: the steady test tone through
// a gate pattern leaves the input's tone in every step and the output's over it
// only in the open ones (pixel means per step, inside the bars of a half-scale
// tone); when the host's transport stops, the layer fades away.
TEST_F(RealWindow, ShowsTheAudioBehindTheStepsAndFadesWhenTheTransportStops)
{
    const auto id = open();
    Pointer pointer(id);
    // Eight steps, every second one closed, drawn as a user draws them.
    pointer.click(layout::stepCentreX(7), layout::stepNumberY);
    for (int step = 1; step < 8; step += 2)
    {
        pointer.click(layout::stepCentreX(step), layout::levelY(0.0f));
        juce::Thread::sleep(40);
    }
    ASSERT_TRUE(waitUntil([&] { return plugin->stepValue(0, 0, 7) == 0.0f; }));
    pointer.moveTo(10, 330); // the window's background: no readout, no tooltip
    // Two passes of the pattern (a step lasts 125 ms).
    juce::Thread::sleep(2200);

    const auto bars = [](int step)
    {
        return juce::Rectangle<int>::leftTopRightBottom(
            layout::gridX + step * layout::stepPitch + 4, layout::levelY(0.35f),
            layout::gridX + step * layout::stepPitch + 18, layout::levelY(0.1f));
    };
    const juce::Colour inputTone{0xFF343434};
    shot = screenshot(id);
    for (int step = 0; step < 8; ++step)
    {
        SCOPED_TRACE(step);
        const double blue = blueness(shot, bars(step));
        if (step % 2 == 0)
        {
            EXPECT_GT(blue, 12.0) << "the output's tone in an open step";
        }
        else
        {
            EXPECT_LT(blue, 5.0) << "only the input's in a closed one";
            EXPECT_GT(countPixels(shot, bars(step), inputTone, 4), bars(step).getWidth() * bars(step).getHeight() / 2);
        }
    }

    plugin->audio().setTransportPlaying(false);
    EXPECT_TRUE(waitForPicture(id,
                               [&](const juce::Image& i)
                               {
                                   for (int step = 0; step < 8; ++step)
                                       if (countPixels(i, bars(step), inputTone, 4) > 0 ||
                                           blueness(i, bars(step)) > 3.0)
                                           return false;
                                   return true;
                               }))
        << "faded after the transport stopped";
}

// The host's own controls and its automation win while the window is open: the window
// shows what the host set and never sends it back as an edit of its own; only what the
// user does in the window reaches the host as an edit. Both ways a host sets values are
// covered: its audio call while the transport plays, and its controller calls while the
// transport stands.
TEST_F(RealWindow, HostChangesStandWhileTheWindowIsOpen)
{
    const auto id = open();
    const auto thumbAt = [](const juce::Rectangle<int>& slider, float value)
    {
        return juce::Rectangle<int>(slider.getX() + 5 + juce::roundToInt(value * 99.0f) - 4, slider.getCentreY() - 3, 8,
                                    6);
    };
    for (const bool playing : {true, false})
    {
        SCOPED_TRACE(playing ? "transport playing" : "transport stopped");
        plugin->audio().setTransportPlaying(playing);
        plugin->resetEvents();
        // A drag on the host's depth control, and where it lets go.
        const float start = playing ? 0.3f : 0.7f, end = playing ? 0.6f : 0.2f;
        for (int step = 0; step <= 10; ++step)
        {
            plugin->setParameterValue(kDepth, start + (end - start) * static_cast<float>(step) / 10.0f);
            juce::Thread::sleep(15);
        }
        EXPECT_TRUE(waitForPicture(id, [&](const juce::Image& i)
                                   { return yellowIn(i, thumbAt(layout::depthSlider, end)) > 10; }))
            << "the window shows the host's value";
        juce::Thread::sleep(300);
        EXPECT_NEAR(plugin->parameterValue(kDepth), end, 1.0e-4f) << "the host's value stands";
        EXPECT_NEAR(plugin->stateDocument()
                        ->getChildByName("Parameters")
                        ->getChildByAttribute("id", "EnvelopeDepth")
                        ->getDoubleAttribute("value"),
                    200.0 * end, 0.01);
        EXPECT_EQ(plugin->parameterChanges(kDepth), 11) << "the host's own changes, none sent back";
        EXPECT_EQ(plugin->gestureBegins(kDepth), 0);
    }

    // The user's drag in the window is an edit the host hears, with its gesture.
    plugin->resetEvents();
    Pointer pointer(id);
    const int y = layout::swingSlider.getCentreY();
    pointer.drag({thumbAt(layout::swingSlider, 0.5f).getCentreX(), y},
                 {thumbAt(layout::swingSlider, 0.8f).getCentreX(), y});
    EXPECT_TRUE(waitUntil([&] { return plugin->gestureEnds(kSwing) == 1; }));
    EXPECT_EQ(plugin->gestureBegins(kSwing), 1);
    EXPECT_GT(plugin->parameterChanges(kSwing), 0);
    EXPECT_NEAR(plugin->parameterValue(kSwing), 0.8f, 0.02f);
    EXPECT_EQ(plugin->parameterChanges(kDepth), 0);
}

// Opening and closing the window many times while the audio thread plays must
// leave no trace: no crash, the processor still answering its host, and no
// listener of a destroyed window called when the host changes a parameter.
TEST_F(RealWindow, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    for (int round = 0; round < 50; ++round)
    {
        const auto id = plugin->openWindow();
        ASSERT_NE(id, 0ul) << "round " << round;
        // Long enough for a few timer ticks and paints of the open window.
        juce::Thread::sleep(40);
        // The host changes parameters while the window is open and after it closed.
        plugin->setParameterValue(round % 7, static_cast<float>(round % 5) / 4.0f);
        plugin->closeWindow();
        plugin->setParameterValue((round + 3) % 7, static_cast<float>(round % 3) / 2.0f);
    }
    const auto blocks = plugin->audio().blocksProcessed();
    EXPECT_TRUE(waitUntil([&] { return plugin->audio().blocksProcessed() > blocks + 10; }));
    EXPECT_NE(plugin->stateDocument(), nullptr);
    open();
}
} // namespace
