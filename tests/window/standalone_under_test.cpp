/*
 * Assembles the Standalone in the test process and can take a picture of it in use. The settings
 * file, the player on a fake audio device and the window are built in that order, each resting on
 * the ones before, and go in reverse. The picture is made from a thread beside the message loop:
 * pointer input reaches the real window through the X server, while bounds, and the application's
 * making and end, are handed to the message thread.
 */
#include "standalone_under_test.h"

#include "plugin/shell/processor.h"
#include "standalone/standalone_processor.h"
#include "standalone/standalone_settings.h"
#include "support/plugin/fake_audio_device.h"
#include "window_harness.h"
#include "window_layout.h"

namespace window_test
{
StandaloneUnderTest::StandaloneUnderTest()
{
    // The call only picks an unused name; the directory has to exist before the settings file can
    // be written in it.
    folder = juce::File::createTempFile("pulsane_standalone_window");
    folder.createDirectory();
    settings = std::make_unique<juce::PropertiesFile>(folder.getChildFile("Standalone.settings"),
                                                      morlane::StandaloneSettings::options());
    playerInstance = std::make_unique<morlane::StandalonePlayer>(morlane::createStandaloneProcessor(), *settings);
    testing_support::FakeDeviceSettings device;
    device.runsInRealTime = true;
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> types;
    types.push_back(std::make_unique<testing_support::FakeAudioDeviceType>(device));
    playerInstance->openAudioDevice(std::move(types));

    windowInstance = std::make_unique<morlane::Morlane_StandaloneWindow>(*playerInstance, *settings);
    windowInstance->setTopLeftPosition(40, 40);
    windowInstance->setVisible(true);
    windowInstance->toFront(true);
    windowInstance->getContent().grabKeyboardFocus();
}

StandaloneUnderTest::~StandaloneUnderTest()
{
    // The window was given references to the player and the settings, and the player one to the
    // settings, so the users go first. The folder goes last, because a PropertiesFile can still
    // save when it is destroyed.
    windowInstance.reset();
    playerInstance.reset();
    settings.reset();
    folder.deleteRecursively();
}

unsigned long StandaloneUnderTest::windowId() const
{
    // There is a native window only while the component is on the desktop; 0 tells the caller
    // there is none.
    auto* peer = windowInstance->getPeer();
    return peer != nullptr
               ? static_cast<unsigned long>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()))
               : 0ul;
}

juce::Rectangle<int> StandaloneUnderTest::boundsOf(juce::Component& component) const
{
    return windowInstance->getLocalArea(&component, component.getLocalBounds());
}

int makeStandaloneScreenshot(const juce::File& target)
{
    if (!installFactoryPresets())
    {
        std::fprintf(stderr, "no factory presets to load\n");
        return 1;
    }
    auto app = onMessageThread([] { return std::make_unique<StandaloneUnderTest>(); });
    const auto id = onMessageThread([&] { return app->windowId(); });
    auto& strip = app->window().getContent().getStrip();
    const auto editorOrigin =
        onMessageThread([&] { return app->boundsOf(*app->window().getContent().getEditor()).getTopLeft(); });
    juce::Thread::sleep(500);
    // A factory preset loaded through the preset strip, so that the name shown is the
    // pattern drawn; the test device's tone let in, so the audio shows behind the steps.
    Pointer pointer(id, editorOrigin);
    auto& processor = dynamic_cast<MorlaneTemplateAudioProcessor&>(app->player().getProcessor());
    const bool loaded = layout::stepToPreset(
        pointer, [&]
        { return onMessageThread([&] { return processor.presetManager.presetPath.endsWith("/Sidechain Pump.ml"); }); });
    if (!loaded)
    {
        onMessageThread([&] { app.reset(); });
        std::fprintf(stderr, "the preset did not load\n");
        return 1;
    }
    // The strip's places come from centreOf in window coordinates, so this pointer is made without
    // the editor's origin.
    Pointer window(id);
    const auto enable = onMessageThread([&] { return app->centreOf(strip.actionButton); });
    window.click(enable.x, enable.y);
    const auto play = onMessageThread([&] { return app->centreOf(strip.playButton); });
    window.click(play.x, play.y);
    window.moveTo(10, 10);
    juce::Thread::sleep(2600);
    target.getParentDirectory().createDirectory();
    const auto image = screenshot(id, target);
    // Ended on the message thread before the picture is checked, so both returns below leave no
    // window behind.
    onMessageThread([&] { app.reset(); });
    if (!image.isValid())
    {
        std::fprintf(stderr, "no screenshot\n");
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", target.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}
} // namespace window_test
