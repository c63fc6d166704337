#include "real_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

// The real window on the built bundle where files are damaged or missing and
// where the screen is smaller than the window would like to be.
namespace
{
using namespace window_test;

const juce::String kAlertTitle = "Morlane Pulsane v3";

// The scale stored in the settings file (0 when there is none).
double storedScale()
{
    const auto document = juce::parseXML(settingsFile());
    if (document == nullptr)
        return 0.0;
    for (auto* value : document->getChildWithTagNameIterator("VALUE"))
        if (value->getStringAttribute("name") == "EditorScale")
            return value->getDoubleAttribute("val");
    return 0.0;
}
// The per-user preset folder of the test's own home, which main() makes before any test
// runs (a file named at load time would be in the home of the user running the tests).
juce::File perUserPresets()
{
    return juce::File("~/.local/share/Morlane/Pulsane v3/Presets");
}

// The current preset's path, as the plug-in tells its host.
juce::String presetPath(HostedPlugin& plugin)
{
    const auto document = plugin.stateDocument();
    return document != nullptr ? document->getStringAttribute("presetPath") : juce::String();
}

// Whether an alert titled so appears within the time (without answering it).
bool alertAppears(int timeoutMs = 5000)
{
    return waitUntil([] { return !findWindowsNamed(kAlertTitle).isEmpty(); }, timeoutMs);
}

// The bounds of an alert's warning icon (its reddish pixels), empty when there is none.
juce::Rectangle<int> iconIn(const juce::Image& alert)
{
    juce::Rectangle<int> icon;
    for (int y = 0; y < alert.getHeight(); ++y)
        for (int x = 0; x < alert.getWidth(); ++x)
        {
            const auto c = alert.getPixelAt(x, y);
            if (c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40)
                icon = icon.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : icon.getUnion({x, y, 1, 1});
        }
    return icon;
}

class FilesAndScreen : public RealWindow
{
protected:
    void SetUp() override
    {
        perUserPresets().getParentDirectory().deleteRecursively();
        RealWindow::SetUp();
    }
    void TearDown() override
    {
        RealWindow::TearDown();
        perUserPresets().getParentDirectory().deleteRecursively();
    }

    // Presses the preset strip's name and chooses the file in the load dialog
    // (which opens at the current preset).
    bool loadThroughTheDialog(Pointer& pointer, const juce::File& file)
    {
        pointer.click(layout::presetName.getCentreX(), layout::presetName.getCentreY());
        return useFileDialog("Load Preset", file, DialogOpens::atAnExistingFile);
    }
};

// A damaged preset chosen in the load dialog is named in an alert (its icon
// drawn whole) and nothing changes; previous and next pass over damaged files
// to the next one that loads and say which they passed over.
TEST_F(FilesAndScreen, DamagedPresetsAreNamedAndPassedOver)
{
    const auto user = perUserPresets().getChildFile("User");
    ASSERT_TRUE(user.createDirectory());
    const juce::File factory(PULSANE_FACTORY_PRESET_DIR);
    const auto a = user.getChildFile("A.ml"), z = user.getChildFile("Z.ml");
    ASSERT_TRUE(factory.getChildFile("Trance Gate 16.ml").copyFileTo(a));
    ASSERT_TRUE(factory.getChildFile("Stutter 32.ml").copyFileTo(z));
    const auto broken = user.getChildFile("Broken.ml");
    ASSERT_TRUE(broken.replaceWithText("\x01\x02 garbage, no XML"));
    ASSERT_TRUE(user.getChildFile("Truncated.ml").replaceWithText(a.loadFileAsString().substring(0, 400)));

    const auto id = open();
    Pointer pointer(id);
    ASSERT_TRUE(loadThroughTheDialog(pointer, a));
    ASSERT_TRUE(waitUntil([&] { return presetPath(*plugin) == a.getFullPathName(); }));

    ASSERT_TRUE(loadThroughTheDialog(pointer, broken));
    ASSERT_TRUE(alertAppears()) << "the damaged preset is named";
    const auto alerts = findWindowsNamed(kAlertTitle);
    // The alert paints in the plug-in's next turn of the host's loop, once it shows.
    juce::Image alert;
    ASSERT_TRUE(
        waitUntil([&] { return (alert = screenshot(alerts.getFirst())).isValid() && !iconIn(alert).isEmpty(); }));
    const auto icon = iconIn(alert);
    EXPECT_GT(icon.getWidth(), 30) << "a warning icon";
    EXPECT_TRUE(alert.getBounds().reduced(4).contains(icon)) << "drawn whole: " << icon.toString();
    ASSERT_TRUE(answerWindow(kAlertTitle, "Return"));
    EXPECT_EQ(presetPath(*plugin), a.getFullPathName()) << "nothing changed";

    struct Step
    {
        juce::Rectangle<int> button;
        juce::File expected;
        bool toldOfSkipped;
    };
    const Step steps[] = {
        {layout::nextButton, z, true},      // past Broken and Truncated
        {layout::nextButton, a, false},     // wraps round
        {layout::previousButton, z, false}, // and back
        {layout::previousButton, a, true},  // past them again, the other way
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.expected.getFileName() + (step.button == layout::nextButton ? " by next" : " by previous"));
        juce::Thread::sleep(450); // no double click
        pointer.click(step.button.getCentreX(), step.button.getCentreY());
        EXPECT_TRUE(waitUntil([&] { return presetPath(*plugin) == step.expected.getFullPathName(); }))
            << presetPath(*plugin);
        EXPECT_EQ(alertAppears(step.toldOfSkipped ? 5000 : 800), step.toldOfSkipped);
        if (step.toldOfSkipped)
        {
            ASSERT_TRUE(answerWindow(kAlertTitle, "Return"));
        }
    }
}

// A damaged settings file: the user is told once, it is kept beside the new
// one, and the scale the user chooses next is saved and restored.
TEST_F(FilesAndScreen, ADamagedSettingsFileIsKeptAsideAndTheScaleSavedAgain)
{
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile().replaceWithText("<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.5\""));
    auto id = open();
    ASSERT_TRUE(alertAppears()) << "told of the damaged file";
    ASSERT_TRUE(answerWindow(kAlertTitle, "Return"));
    const auto kept = settingsFile().getSiblingFile("Pulsane v3.settings.damaged");
    EXPECT_EQ(kept.loadFileAsString(), "<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.5\"");

    Pointer(id).click(layout::scaleUp.getCentreX(), layout::scaleUp.getCentreY());
    EXPECT_TRUE(waitForSize(*plugin, id, {0, 0, 968, 424}));
    EXPECT_TRUE(waitUntil([] { return settingsFile().loadFileAsString().contains("1.1"); }));

    plugin->closeWindow();
    id = open();
    EXPECT_EQ(plugin->windowSize(), juce::Rectangle<int>(0, 0, 968, 424));
    EXPECT_FALSE(alertAppears(800)) << "told once";
}

// The window keeps to the screen: a stored scale is fitted to the room right
// of and below the window's place when restored, and again once the pointer
// tells where the window really lies (a host may place its window only after
// showing it, as a window manager does); enlarging stops at the edge, and the
// stored scale stays for a larger screen. Places are taken from the screen's
// own size, so the cases hold on any screen.
TEST_F(FilesAndScreen, TheWindowIsKeptOnTheScreen)
{
    const auto screen = screenArea();
    struct Case
    {
        const char* name;
        double stored;
        juce::Point<int> topLeft;
        float shown;
        // Where the host moves the window once it has shown (none: it stays).
        std::optional<juce::Point<int>> movedTo = {};
    };
    const Case cases[] = {
        {"too wide by a little", 1.7, {screen.getRight() - 1401, 40}, 1.5f}, // 1.6 is 1408 wide
        {"too high", 2.0, {40, screen.getBottom() - 660}, 1.7f},             // 1.8 is 694 high
        {"fits", 1.2, {40, 40}, 1.2f},
        // Shown where 1.5 fits, then placed where 1.7 does (1.7 is 1496 wide, 1.8 is 1584).
        {"placed after it showed", 2.0, {screen.getRight() - 1401, 40}, 1.7f, {{screen.getRight() - 1500, 40}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(settingsFile().replaceWithText(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"EditorScale\" val=\"" +
            juce::String(c.stored) + "\"/>\n</PROPERTIES>\n"));
        juce::String error;
        auto fresh = HostedPlugin::load(host::bundleUnderTest(), error);
        ASSERT_NE(fresh, nullptr) << error;
        // The window opens away from the pointer (the screen's corner lies
        // outside every case's window) and shows; then the pointer comes over
        // it, as a user's does.
        movePointerOnScreen(screen.getTopLeft());
        const auto id = fresh->openWindow(c.topLeft);
        ASSERT_TRUE(waitForPicture(id, painted));
        const auto place = c.movedTo.value_or(c.topLeft);
        if (c.movedTo)
            fresh->moveWindow(place);
        movePointerOnScreen(place + juce::Point<int>(10, 330));
        const juce::Rectangle<int> expected(0, 0, static_cast<int>(880.0f * c.shown),
                                            static_cast<int>(386.0f * c.shown));
        EXPECT_TRUE(waitForSize(*fresh, id, expected)) << fresh->windowSize().toString();
        EXPECT_EQ(storedScale(), c.stored) << "the stored scale stays";
    }

    // Enlarging from 1.0 at the edge: step by step to 1.5, then no further, and 1.5 stays stored.
    settingsFile().deleteFile();
    const juce::Point<int> nearTheEdge{screen.getRight() - 1401, 40};
    auto id = open(*plugin, nearTheEdge);
    Pointer pointer(id);
    for (const auto size : {juce::Rectangle<int>(0, 0, 968, 424),
                            {0, 0, 1056, 463},
                            {0, 0, 1144, 501},
                            {0, 0, 1232, 540},
                            {0, 0, 1320, 579}})
    {
        SCOPED_TRACE(size.toString());
        const auto before = plugin->windowSize();
        juce::Thread::sleep(450); // no double click
        pointer.click(before.getRight() - 10, before.getBottom() - 10);
        ASSERT_TRUE(waitForSize(*plugin, id, size)) << plugin->windowSize().toString();
    }
    EXPECT_TRUE(waitUntil([] { return std::abs(storedScale() - 1.5) < 1.0e-5; })) << storedScale();
    juce::Thread::sleep(450);
    pointer.click(1320 - 10, 579 - 10);
    juce::Thread::sleep(500);
    EXPECT_EQ(plugin->windowSize(), juce::Rectangle<int>(0, 0, 1320, 579)) << "the enlarge mark is still on the screen";
    EXPECT_NEAR(storedScale(), 1.5, 1.0e-5) << "the scale the screen cut short is not stored";
    EXPECT_LE(nearTheEdge.x + plugin->windowSize().getWidth(), screen.getRight());
}

// A click beside the preset's name opens nothing; a click on the name opens the load dialog.
TEST_F(FilesAndScreen, OnlyThePresetsNameOpensTheLoadDialog)
{
    const auto id = open();
    Pointer pointer(id);
    pointer.click(250, layout::presetName.getCentreY());
    EXPECT_FALSE(waitUntil([] { return !findWindowsNamed("Load Preset").isEmpty(); }, 1000));
    juce::Thread::sleep(450);
    pointer.click(layout::presetName.getCentreX(), layout::presetName.getCentreY());
    EXPECT_TRUE(waitUntil([] { return !findWindowsNamed("Load Preset").isEmpty(); }));
    EXPECT_TRUE(answerWindow("Load Preset", "Escape"));
}

// With nothing installed but the bundle, the preset strip steps through the
// factory presets the bundle carries: every one of them, then round again.
TEST_F(FilesAndScreen, StepsThroughTheFactoryPresetsTheBundleCarries)
{
    const auto factory = host::bundleUnderTest().getChildFile("Contents/Resources/Presets/Factory");
    const auto id = open();
    Pointer pointer(id);
    EXPECT_EQ(presetPath(*plugin), factory.getChildFile("Default.ml").getFullPathName());
    juce::StringArray seen;
    for (int click = 0; click < 16; ++click)
    {
        const auto before = presetPath(*plugin);
        pointer.click(layout::nextButton.getCentreX(), layout::nextButton.getCentreY());
        ASSERT_TRUE(waitUntil([&] { return presetPath(*plugin) != before; })) << "click " << click;
        const juce::File now(presetPath(*plugin));
        EXPECT_EQ(now.getParentDirectory(), factory);
        seen.add(now.getFileName());
        juce::Thread::sleep(450);
    }
    EXPECT_EQ(seen[15], seen[0]) << "round again after the last";
    seen.removeDuplicates(false);
    EXPECT_EQ(seen.size(), 15) << seen.joinIntoString(", ");
    EXPECT_FALSE(perUserPresets().exists()) << "nothing was copied into the home folder";
}
} // namespace
