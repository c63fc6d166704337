#include "hosted_plugin.h"
#include "real_window.h"
#include "window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using namespace window_test;

// The title area (its text starts 5 pixels in) up to the preset strip.
const juce::Rectangle<int> titleArea{15, 15, 185, 20};
// Where a trigger's mark shows: just left of step 1, beside the Level lane.
const juce::Rectangle<int> markColumn{79, layout::levelTop, 3, layout::levelHeight};

// Pixels of the mark's column whiter than in a picture without it (the mark is the palette's
// white over the window's background).
int markPixels(const juce::Image& image, const juce::Image& without)
{
    int whiter = 0;
    for (int y = markColumn.getY(); y < markColumn.getBottom(); ++y)
        for (int x = markColumn.getX(); x < markColumn.getRight(); ++x)
            whiter += image.getPixelAt(x, y).getBlue() > without.getPixelAt(x, y).getBlue() + 30 ? 1 : 0;
    return whiter;
}

// The host's index of a parameter, by the name it shows (-1 when there is none).
int parameterNamed(HostedPlugin& host, const juce::String& name)
{
    return onMessageThread(
        [&]
        {
            const auto& parameters = host.instance().getParameters();
            for (int i = 0; i < parameters.size(); ++i)
                if (parameters[i]->getName(100) == name)
                    return i;
            return -1;
        });
}

// The right end of the text in an area: the last column with a pixel off the background.
int textEnd(const juce::Image& image, juce::Rectangle<int> area)
{
    int end = area.getX();
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (area.getHeight() - countPixels(image, {x, area.getY(), 1, area.getHeight()}, layout::background, 12) > 0)
            end = x;
    return end;
}

// The block callback on a thread of its own in real time, as a host's audio thread with a MIDI
// track: a steady tone, and a note-on every `blocksBetweenNotes` blocks.
class NotePlayer
{
public:
    NotePlayer(juce::AudioProcessor& processorToRun, int blocksBetweenNotes)
        : processor(processorToRun), every(blocksBetweenNotes)
    {
        onMessageThread(
            [this]
            {
                processor.setRateAndBufferSizeDetails(kSampleRate, kBlockSize);
                processor.prepareToPlay(kSampleRate, kBlockSize);
            });
        thread = std::thread([this] { run(); });
    }
    ~NotePlayer()
    {
        running = false;
        thread.join();
        onMessageThread([this] { processor.releaseResources(); });
    }

private:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;

    void run()
    {
        const int channels = std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(std::max(channels, 2), kBlockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::duration<double>(kBlockSize / kSampleRate);
        auto next = std::chrono::steady_clock::now();
        double phase = 0.0;
        for (int block = 0; running.load(); ++block)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                const auto sample = static_cast<float>(0.5 * std::sin(phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / kSampleRate;
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample(c, i, sample);
            }
            midi.clear();
            if (block % every == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 100);
            if (block % every == 1)
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
            processor.processBlock(buffer, midi);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            std::this_thread::sleep_until(next);
        }
    }

    juce::AudioProcessor& processor;
    const int every;
    std::atomic<bool> running{true};
    std::thread thread;
};

// The trigger as a user sets it in the window: a press on the title area opens
// the trigger menu; MIDI and then one shot chosen there reach the host as
// gestures and the title area tells them; played notes then mark the canvas.
TEST_F(RealWindow, ChoosesTheMidiTriggerAndOneShotAndMarksEachTrigger)
{
    const int mode = parameterNamed(*plugin, "Trigger Mode");
    const int oneShot = parameterNamed(*plugin, "One Shot");
    ASSERT_GE(mode, 0);
    ASSERT_GE(oneShot, 0);
    const auto id = open();
    Pointer pointer(id);
    ASSERT_TRUE(waitForPicture(id, [](const juce::Image& i) { return textEnd(i, titleArea) > 60; }))
        << "the tempo and the transport";
    const auto before = shot;

    const auto openMenu = [&]
    {
        pointer.click(titleArea.getX() + 30, titleArea.getCentreY());
        juce::Rectangle<int> area;
        waitForPicture(id, [&](const juce::Image& i) { return (area = popupMenuArea(i)).getHeight() > 60; });
        return menuRows(shot, area);
    };
    // As a hand holds the button, then away to where no tip shows.
    const auto choose = [&](const juce::Rectangle<int>& row)
    {
        pointer.moveTo(row.getCentreX(), row.getCentreY());
        juce::Thread::sleep(150);
        pointer.press();
        juce::Thread::sleep(150);
        pointer.release();
        pointer.moveTo(10, 330);
    };

    plugin->resetEvents();
    auto rows = openMenu();
    ASSERT_EQ(rows.size(), 7u) << "Trigger, Sync, MIDI, Audio, One shot, Audio threshold, Audio hold-off";
    screenshot(id, juce::File::getCurrentWorkingDirectory().getChildFile("trigger-menu.png"));
    choose(rows[2]);
    EXPECT_TRUE(waitUntil([&] { return plugin->parameterText(mode) == "MIDI"; })) << plugin->parameterText(mode);
    EXPECT_EQ(plugin->gestureBegins(mode), 1);
    EXPECT_EQ(plugin->gestureEnds(mode), 1);
    EXPECT_TRUE(waitForPicture(
        id, [&](const juce::Image& i)
        { return popupMenuArea(i).isEmpty() && textEnd(i, titleArea) > textEnd(before, titleArea) + 15; }))
        << "\"120.0 BPM · MIDI trigger\" is longer than \"120.0 BPM · playing\"";
    const auto midi = shot;

    juce::Thread::sleep(450); // not a double click
    rows = openMenu();
    ASSERT_EQ(rows.size(), 7u);
    choose(rows[4]);
    EXPECT_TRUE(waitUntil([&] { return plugin->parameterText(oneShot) == "On"; })) << plugin->parameterText(oneShot);
    EXPECT_EQ(plugin->gestureBegins(oneShot), 1);
    EXPECT_EQ(plugin->gestureEnds(oneShot), 1);
    EXPECT_TRUE(waitForPicture(id, [&](const juce::Image& i)
                               { return popupMenuArea(i).isEmpty() && countDifferentPixels(i, midi, titleArea) > 40; }))
        << "\"MIDI trigger · one shot\"";
    EXPECT_EQ(markPixels(shot, before), 0) << "no note played yet: no mark";
    const auto unmarked = shot;

    // Notes, about one every 110 ms: each marks the canvas for 150 ms.
    plugin->audio().stop();
    {
        NotePlayer notes(plugin->instance(), 10);
        EXPECT_TRUE(waitForPicture(id, [&](const juce::Image& i) { return markPixels(i, unmarked) > 100; }))
            << "a bright line at the start of step 1";
        screenshot(id, juce::File::getCurrentWorkingDirectory().getChildFile("trigger-mark.png"));
    }
    EXPECT_TRUE(waitForPicture(id, [&](const juce::Image& i) { return markPixels(i, unmarked) == 0; }))
        << "gone once the notes stopped";
}
} // namespace
