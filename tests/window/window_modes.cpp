/*
 * Drives the hosted plugin's real window for two command-line jobs: saving a picture of it and
 * measuring what it costs in CPU time. Both load the bundle, open the window and wait until it is
 * painted before sending pointer input, then report by printing and by an exit status of 0 or 1.
 * The picture job relies on scale 1, because it passes design coordinates to the pointer unscaled.
 * The CPU job stores its scale before loading the plugin and converts coordinates to the window's
 * real size.
 */
#include "window_modes.h"

#include "hosted_plugin.h"
#include "support/host/bundle_under_test.h"
#include "window_layout.h"

#include <cstdio>

namespace window_test
{
namespace
{
// The right size alone could be met before anything is drawn, so over a quarter of the pixels must
// also show the background; at 880 by 386 that is more than 84920 pixels.
bool waitForPaintedWindow(unsigned long windowId, juce::Rectangle<int> expectedSize)
{
    return waitUntil(
        [&]
        {
            const auto image = screenshot(windowId);
            return image.isValid() && image.getBounds() == expectedSize &&
                   countPixels(image, image.getBounds(), layout::background) > image.getWidth() * image.getHeight() / 4;
        },
        10000);
}

// Replaces the whole settings file with this single property, so it must run before the window
// opens and only under a throw-away home, which main sets up first.
void writeScalePreference(double scale)
{
    const auto file = juce::File("~/Morlane/Pulsane v3/Pulsane v3.settings");
    file.getParentDirectory().createDirectory();
    juce::XmlElement properties("PROPERTIES");
    auto* value = properties.createNewChildElement("VALUE");
    value->setAttribute("name", "EditorScale");
    value->setAttribute("val", juce::String(scale));
    properties.writeTo(file);
}

const juce::String kScreenshotPreset = "Swung Shuffle";

// The slash before the name makes the whole file name match, not just its ending. A missing state
// document counts as not loaded yet, and the search gives up after 20 clicks.
bool loadFactoryPreset(HostedPlugin& plugin, Pointer& pointer, const juce::String& name)
{
    return layout::stepToPreset(pointer,
                                [&]
                                {
                                    const auto document = plugin.stateDocument();
                                    return document != nullptr &&
                                           document->getStringAttribute("presetPath").endsWith("/" + name + ".ml");
                                });
}
} // namespace

int makeScreenshot(const juce::File& target)
{
    if (!installFactoryPresets())
    {
        std::fprintf(stderr, "no factory presets to load\n");
        return 1;
    }
    juce::String error;
    auto plugin = HostedPlugin::load(host::bundleUnderTest(), error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    const auto id = plugin->openWindow();
    if (id == 0 || !waitForPaintedWindow(id, plugin->windowSize()))
    {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    // A factory preset, so that the name shown is the pattern drawn, playing a beat for a
    // whole pass of the pattern, so that the audio behind the steps is all of it; the pointer
    // then rests on a step, whose values the title area reads out.
    plugin->audio().setSignal(AudioRunner::Signal::beats);
    Pointer pointer(id);
    if (!loadFactoryPreset(*plugin, pointer, kScreenshotPreset))
    {
        std::fprintf(stderr, "the preset did not load\n");
        return 1;
    }
    pointer.moveTo(10, 330);
    juce::Thread::sleep(2600);
    // Step index 5 at half level is x 84 + 5 * 24 + 11 = 215 and y 86 + 70 = 156.
    pointer.moveTo(layout::stepCentreX(5), layout::levelY(0.5f));
    juce::Thread::sleep(300);
    target.getParentDirectory().createDirectory();
    const auto image = screenshot(id, target);
    plugin->closeWindow();
    if (!image.isValid())
    {
        std::fprintf(stderr, "no screenshot\n");
        return 1;
    }
    std::printf("wrote %s (%d x %d)\n", target.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return 0;
}

int measureCpu(double seconds, double scale)
{
    writeScalePreference(scale);
    juce::String error;
    auto plugin = HostedPlugin::load(host::bundleUnderTest(), error);
    if (plugin == nullptr)
    {
        std::fprintf(stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    // The pattern that plays: drawn once through the window, then the window closes.
    auto id = plugin->openWindow();
    if (id == 0 || !waitForPaintedWindow(id, plugin->windowSize()))
        return 1;
    {
        Pointer pointer(id);
        // The factor comes from the window's actual width, so 968 pixels gives 968 / 880 = 1.1.
        layout::drawDemoPattern(pointer, static_cast<float>(plugin->windowSize().getWidth()) / layout::designWidth);
    }
    const auto openSize = plugin->windowSize();
    plugin->closeWindow();
    // Keeps the work of closing the window out of the first measurement.
    juce::Thread::sleep(1000);

    const auto measure = [&]
    {
        const double before = processCpuMilliseconds();
        juce::Thread::sleep(static_cast<int>(seconds * 1000.0));
        return processCpuMilliseconds() - before;
    };

    const double withoutWindow = measure();
    // The same plugin instance is still loaded, so both measurements run with the pattern drawn
    // above.
    id = plugin->openWindow();
    if (id == 0 || !waitForPaintedWindow(id, plugin->windowSize()))
        return 1;
    juce::Thread::sleep(1000);
    const double withWindow = measure();
    plugin->closeWindow();

    // With 10 seconds, 500 ms without and 800 ms with the window, this is 300 / 10000 * 100 = 3
    // percent. The divisor requires seconds to be above zero.
    const double percentOfCore = (withWindow - withoutWindow) / (seconds * 1000.0) * 100.0;
    std::printf("scale %.1f (window %d x %d), %.0f s while a pattern plays: without window %.0f ms CPU, with window "
                "%.0f ms CPU; the open editor costs %.2f %% of one core\n",
                scale, openSize.getWidth(), openSize.getHeight(), seconds, withoutWindow, withWindow, percentOfCore);
    return 0;
}
} // namespace window_test
