#include "framework_display.h"
#include "window_harness.h"

#include "engine/identity.h"
#include "plugin/shell/processor.h"
#include "plugin/shell/processor_editor.h"
#include "ui/preset_controller.h"
#include "ui/queued_input_wake.h"
#include "window_layout.h"

#include <gtest/gtest.h>

#include <future>
#include <utility>

namespace
{
using namespace window_test;

// The same open/close cycle as the bundle-level test, in process, so that the
// sanitizer build sees every allocation of the window: no leak (LSan), no use
// of a destroyed control by a parameter or timer callback (ASan).
TEST(InProcessWindow, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    auto processor = onMessageThread([] { return std::make_unique<MorlaneTemplateAudioProcessor>(); });
    AudioRunner audio(*processor);
    audio.start();

    for (int round = 0; round < 50; ++round)
    {
        std::unique_ptr<HostWindow> window;
        const auto id = onMessageThread(
            [&]
            {
                window = std::make_unique<HostWindow>(processor->createEditorIfNeeded());
                return window->windowId();
            });
        ASSERT_NE(id, 0ul) << "round " << round;
        juce::Thread::sleep(40);

        onMessageThread(
            [&]
            {
                processor->getParameters()[round % 7]->setValueNotifyingHost(static_cast<float>(round % 5) / 4.0f);
                // The host closes its window: the editor goes with it.
                window.reset();
            });
        EXPECT_EQ(onMessageThread([&] { return processor->getActiveEditor(); }), nullptr);

        // Host automation after the window is gone reaches no destroyed control.
        onMessageThread(
            [&]
            {
                for (auto* parameter : processor->getParameters())
                    parameter->setValueNotifyingHost(static_cast<float>((round * 3) % 7) / 6.0f);
            });
    }

    const auto blocks = audio.blocksProcessed();
    EXPECT_TRUE(waitUntil([&] { return audio.blocksProcessed() > blocks + 10; }));
    // Pending asynchronous parameter updates are delivered with no window open.
    juce::Thread::sleep(100);
    audio.stop();
    onMessageThread([&] { processor.reset(); });
}
// A processor playing in this process with its window open at a place of the
// screen, and the window's content for the checks.
struct OpenWindow
{
    explicit OpenWindow(juce::Point<int> topLeft = {40, 40})
    {
        processor = onMessageThread([] { return std::make_unique<MorlaneTemplateAudioProcessor>(); });
        audio = std::make_unique<AudioRunner>(*processor);
        audio->start();
        id = onMessageThread(
            [&]
            {
                window = std::make_unique<HostWindow>(processor->createEditorIfNeeded(), topLeft);
                return window->windowId();
            });
    }
    ~OpenWindow()
    {
        onMessageThread([&] { window.reset(); });
        audio->stop();
        onMessageThread([&] { processor.reset(); });
    }
    morlane::Morlane_Editor& content() const
    {
        return dynamic_cast<MorlaneTemplateAudioProcessorEditor&>(window->editor()).content;
    }
    juce::String title() const
    {
        return onMessageThread([&] { return content().titleLabel.getText(); });
    }

    std::unique_ptr<MorlaneTemplateAudioProcessor> processor;
    std::unique_ptr<AudioRunner> audio;
    std::unique_ptr<HostWindow> window;
    unsigned long id = 0;
};

juce::String utf8(const char* text)
{
    return juce::String::fromUTF8(text);
}

// While nothing is hovered the title area tells the host's tempo and whether
// its transport plays, following the audio thread; over the ratio box it names
// the step length's note value, as the box's tooltip does.
TEST(InProcessWindow, TheTitleAreaTellsTheTempoAndTheRatiosNoteValue)
{
    OpenWindow open;
    ASSERT_NE(open.id, 0ul);
    Pointer pointer(open.id);
    // Rests the pointer there until the title reads so (moved again should a
    // busy display have lost the motion).
    const auto restUntil = [&](juce::Point<int> at, const juce::String& expected)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            pointer.moveTo(at.x + attempt, at.y);
            if (waitUntil([&] { return open.title() == expected; }, 2000))
                return true;
        }
        return false;
    };
    const juce::Point<int> background{10, 330}, ratioBox{290, 344};

    EXPECT_TRUE(restUntil(background, utf8("120.0 BPM \xc2\xb7 playing"))) << open.title();
    open.audio->setTransportPlaying(false);
    EXPECT_TRUE(waitUntil([&] { return open.title() == utf8("stopped \xc2\xb7 free-running"); })) << open.title();

    EXPECT_TRUE(restUntil(ratioBox, utf8("Step length 1 : 16 \xc2\xb7 sixteenth"))) << open.title();
    onMessageThread([&] { open.processor->getParameters()[1]->setValueNotifyingHost(2.0f / 15.0f); });
    EXPECT_TRUE(waitUntil([&] { return open.title() == utf8("Step length 3 : 16 \xc2\xb7 dotted eighth"); }))
        << open.title();
    open.audio->setTransportPlaying(true);
    EXPECT_TRUE(restUntil(background, utf8("120.0 BPM \xc2\xb7 playing"))) << open.title();
}

// A window the host placed partly past the screen's right edge: the tooltip of
// a control near the edge opens on the screen, not in the part of the window
// beyond it.
TEST(InProcessWindow, TooltipsStayOnTheScreen)
{
    const auto screen = screenArea();
    OpenWindow open({screen.getRight() - 500, 40});
    ASSERT_NE(open.id, 0ul);
    Pointer pointer(open.id);
    pointer.moveTo(10, 330);
    juce::Thread::sleep(200);
    pointer.moveTo(440, 150); // a step of the Level lane, 60 pixels from the screen's edge
    juce::Rectangle<int> tip;
    EXPECT_TRUE(waitUntil(
        [&]
        {
            tip = onMessageThread(
                [&]
                {
                    auto& t = open.content().tooltipWindow;
                    return t.isVisible() ? t.getScreenBounds() : juce::Rectangle<int>();
                });
            return !tip.isEmpty();
        }))
        << "a tooltip opened";
    EXPECT_TRUE(screen.contains(tip)) << tip.toString() << " on " << screen.toString();
}

// The framework's own file dialog, found among the desktop's windows by its
// title: the browser inside it, or null when no such dialog is open.
juce::FileBrowserComponent* openDialog(const juce::String& title)
{
    const std::function<juce::FileBrowserComponent*(juce::Component&)> find = [&](juce::Component& c)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(&c))
            return browser;
        for (auto* child : c.getChildren())
            if (auto* found = find(*child))
                return found;
        return static_cast<juce::FileBrowserComponent*>(nullptr);
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*>(juce::Desktop::getInstance().getComponent(i)))
            if (box->getName() == title)
                return find(*box);
    return nullptr;
}

juce::MouseEvent pressOn(juce::Component& component, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            {10.0f, 10.0f},
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            {10.0f, 10.0f},
            now,
            1,
            false};
}

// The presses on the preset name, with the framework's own dialog where the
// desktop offers none (no zenity, no kdialog): a plain press opens the load
// dialog at the current preset, Alt at the product's preset folder, Ctrl shows
// the folder through the launcher; one dialog at a time, closed with the strip.
TEST(InProcessWindow, PresetNamePressesOpenTheLoadDialogOrTheFolder)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the desktop's own dialog would appear";

    onMessageThread(
        []
        {
            const juce::File presets(morlane::kProductPresetPath);
            presets.getChildFile("User").createDirectory();
            MorlaneTemplateAudioProcessor processor;
            const auto preset = presets.getChildFile("User/Mine.ml");
            ASSERT_TRUE(processor.presetManager.savePreset(preset));

            juce::Component parent;
            auto controller = std::make_unique<morlane::PresetController>(parent, processor.presetManager, 880);
            auto& name = controller->presetNameButton;

            controller->mouseDown(pressOn(name, {}));
            auto* browser = openDialog("Load Preset");
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->getRoot(), preset.getParentDirectory());
            EXPECT_FALSE(browser->isSaveMode());

            controller->mouseDown(pressOn(name, juce::ModifierKeys::altModifier));
            browser = openDialog("Load Preset");
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->getRoot(), presets);

            controller->buttonClicked(&controller->saveButton);
            EXPECT_EQ(openDialog("Load Preset"), nullptr) << "one dialog at a time";
            browser = openDialog("Save Preset");
            ASSERT_NE(browser, nullptr);
            EXPECT_TRUE(browser->isSaveMode());
            EXPECT_EQ(browser->getSelectedFile(0), preset);

            const auto record = presets.getChildFile("opened.txt");
            const auto launcher = presets.getChildFile("launcher");
            launcher.replaceWithText("#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName() + "'\n", false,
                                     false, "\n");
            launcher.setExecutePermission(true);
            controller->folderOpener.setLauncherCommand({launcher.getFullPathName()});
            controller->mouseDown(pressOn(name, juce::ModifierKeys::ctrlModifier));
            for (int i = 0; i < 250 && record.loadFileAsString().isEmpty(); ++i)
                juce::Thread::sleep(20);
            EXPECT_EQ(record.loadFileAsString(), preset.getParentDirectory().getFullPathName());

            controller.reset();
            EXPECT_EQ(openDialog("Save Preset"), nullptr) << "closing the strip closes its dialog";
        });
}

// A click that reaches the display's connection while the message thread asks
// the display something (the framework's tooltip window does every eighth of
// a second) is read into the connection's queue, where the event loop, which
// wakes when the connection has something to read, does not see it. The wake
// makes the connection readable; the window's timer wakes the loop so.
TEST(InProcessWindow, AClickTakenInWhileTheDisplayWasAskedSomethingIsHandled)
{
    OpenWindow open;
    ASSERT_NE(open.id, 0ul);
    ASSERT_TRUE(waitUntil([&] { return screenshot(open.id).isValid(); }));
    Pointer pointer(open.id);
    pointer.moveTo(10, 330); // the background: no tooltip, nothing to repaint

    // The message thread is held while the click comes, then asks the display;
    // the wake is asked for there (woken) or left to the window's timer.
    const auto clickWhileTheDisplayIsAsked = [&](juce::Point<int> at, bool wakeThere)
    {
        std::promise<void> held, clicked;
        std::promise<std::pair<int, bool>> seen;
        juce::MessageManager::callAsync(
            [&]
            {
                held.set_value();
                clicked.get_future().wait();
                FrameworkDisplay::readIntoTheQueue();
                const int queued = FrameworkDisplay::eventsQueued();
                // Flushing the wake reads back what the display has sent by then: on a busy
                // machine the wake itself may be read in before the loop sees it, and is sent
                // again, as the window's timer does on its next tick.
                bool woken = false;
                for (int attempt = 0; wakeThere && !woken && attempt < 50; ++attempt)
                    woken = morlane::QueuedInputWake::wakeIfInputWaits(*open.window) &&
                            FrameworkDisplay::becomesReadable(100);
                seen.set_value({queued, woken});
            });
        held.get_future().wait();
        pointer.click(at.x, at.y);
        clicked.set_value();
        return seen.get_future().get();
    };
    const auto widthBecomes = [&](int width)
    { return waitUntil([&] { return onMessageThread([&] { return open.window->getWidth(); }) == width; }); };

    const auto first = clickWhileTheDisplayIsAsked(layout::scaleUp.getCentre(), true);
    EXPECT_GT(first.first, 0) << "the click waits in the queue";
    EXPECT_TRUE(first.second) << "a wake makes the connection readable";
    EXPECT_TRUE(widthBecomes(968)) << "the scale-up click is handled";

    juce::Thread::sleep(450); // no double click
    const auto second = clickWhileTheDisplayIsAsked(layout::at(layout::scaleUp.getCentre(), 1.1f), false);
    EXPECT_GT(second.first, 0);
    EXPECT_TRUE(widthBecomes(1056)) << "the window's timer wakes the loop for the next one";
}
} // namespace
