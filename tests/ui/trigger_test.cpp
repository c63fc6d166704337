/*
 * Covers the trigger settings from the words shown for them to the menu that changes them. The
 * text functions are called with settings built by hand, then an editor window shows the same
 * readout in its title label after parameters are set and its timer callback is run. The menu
 * tests turn the created popup into strings and pass item numbers straight to choose, while a
 * recorder logs what the host is told. Parameter values stay in the processor, so within a test
 * each step starts from what the one before left.
 */
#include "control_fixture.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/host_recorder.h"
#include "support/state/state_snapshot.h"
#include "support/ui/ui_events.h"
#include "ui/control_texts.h"
#include "ui/fonts.h"
#include "ui/trigger_menu.h"

#include <gtest/gtest.h>

using namespace morlane;

namespace
{
// Joins the parts of a readout. The bytes above 127 need CharPointer_UTF8, because juce::String
// takes a plain char literal to be ASCII.
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));

TriggerSettings settingsOf(TriggerMode mode, bool oneShot, float thresholdDb = -24.0f)
{
    TriggerSettings settings;
    settings.mode = mode;
    settings.oneShot = oneShot;
    settings.thresholdDb = thresholdDb;
    return settings;
}

TEST(TriggerTexts, TheReadoutNamesWhatStartsThePattern)
{
    // Sync gives an empty readout whatever the other settings are. Without one shot the tempo
    // leads and the trigger follows it, so "audio" is in lower case; with one shot the tempo is
    // left out and the trigger opens the line, so "Audio" has its capital.
    const struct
    {
        TriggerMode mode;
        bool oneShot;
        float thresholdDb;
        float bpm;
        juce::String text;
    } cases[] = {
        {TriggerMode::sync, false, -24.0f, 120.0f, ""},
        {TriggerMode::sync, true, -24.0f, 120.0f, ""}, // one shot does nothing in the Sync mode
        {TriggerMode::midi, false, -24.0f, 120.0f, "120.0 BPM" + dot + "MIDI trigger"},
        {TriggerMode::midi, false, -60.0f, 96.5f, "96.5 BPM" + dot + "MIDI trigger"}, // no threshold
        {TriggerMode::midi, true, -24.0f, 120.0f, "MIDI trigger" + dot + "one shot"},
        {TriggerMode::audio, false, -24.0f, 120.0f, "120.0 BPM" + dot + "audio -24.0 dB"},
        {TriggerMode::audio, false, 0.0f, 120.0f, "120.0 BPM" + dot + "audio 0.0 dB"},
        {TriggerMode::audio, true, -6.0f, 120.0f, "Audio -6.0 dB" + dot + "one shot"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(triggerReadout(c.bpm, settingsOf(c.mode, c.oneShot, c.thresholdDb)), c.text);

    // No threshold is passed on, so the tooltip must quote the default of settingsOf, -24.0 dB.
    const auto tip = [](TriggerMode mode, bool oneShot) { return triggerTooltip(settingsOf(mode, oneShot)); };
    EXPECT_TRUE(tip(TriggerMode::sync, true).startsWith("The pattern follows the host's bar grid. Click"));
    EXPECT_TRUE(tip(TriggerMode::midi, false).startsWith("Every note played restarts the pattern"));
    EXPECT_TRUE(tip(TriggerMode::audio, true).contains("-24.0 dB")) << tip(TriggerMode::audio, true);
    EXPECT_TRUE(tip(TriggerMode::audio, true).contains("at most once in 50 ms"));
    EXPECT_TRUE(tip(TriggerMode::audio, true).contains("One shot:"));
}

// The window's title area tells the trigger while nothing is hovered; its
// longest readouts fit the area at the design size without being cut.
struct TriggerWindow : testing::Test
{
    // Members are built in this order and destroyed in reverse. The temporary home comes first so
    // that the processor and the window live wholly within it, and content can be bound only once
    // the window exists.
    testing_support::TemporaryHome home{"pulsane_trigger_home"};
    testing_support::BareInstance processor;
    ui_tests::OpenWindow window{processor};
    Morlane_Editor& content = *window.content;
};

TEST_F(TriggerWindow, TheTitleAreaTellsTheTriggerBesideTheTempo)
{
    auto& c = content;
    // The label's text is checked after a timer callback made by hand; each parameter change below
    // needs its own.
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), "Pulsane 3.0.1 envelope sequencer") << "Sync: as it always was";

    testing_support::setParameter(processor, kParameter_TriggerMode, 1.0f);
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), "120.0 BPM" + dot + "MIDI trigger");
    testing_support::setParameter(processor, kParameter_OneShot, 1.0f);
    c.timerCallback();
    EXPECT_EQ(c.titleLabel.getText(), "MIDI trigger" + dot + "one shot");
    EXPECT_TRUE(c.titleLabel.getTooltip().contains("One shot")) << c.titleLabel.getTooltip();
    EXPECT_TRUE(c.titleLabel.getFont() == Fonts::title());

    // Every form fits at its longest: the widest tempos and thresholds.
    const auto room =
        static_cast<float>(c.titleLabel.getBorderSize().subtractedFrom(c.titleLabel.getLocalBounds()).getWidth());
    // Digits may differ in width, so several repeated ones are tried instead of trusting the
    // largest number to be the widest. Some of the 36 texts repeat, since MIDI shows no threshold
    // and one shot shows no tempo.
    for (const auto mode : {TriggerMode::midi, TriggerMode::audio})
        for (const bool oneShot : {false, true})
            for (const float bpm : {999.0f, 888.8f, 444.4f})
                for (const float threshold : {-59.9f, -48.8f, -44.4f})
                {
                    const auto text = triggerReadout(bpm, settingsOf(mode, oneShot, threshold));
                    EXPECT_LE(Fonts::title().getStringWidthFloat(text), room) << text;
                }

    // A step under the pointer still wins.
    testing_support::Mouse mouse(c.canvas);
    // Steps are 24 px apart from x = 84, so 84 + 96 + 11 = 191 lies in the step with index 4,
    // which the title counts from one as Step 5.
    c.canvas.mouseMove(mouse.event(84.0f + 24.0f * 4.0f + 11.0f, 100.0f, {}, 0, false));
    c.timerCallback();
    EXPECT_TRUE(c.titleLabel.getText().startsWith("Step 5")) << c.titleLabel.getText();
}

// What the menu shows: the items in order with their ticks, as the parameters stand.
juce::StringArray itemsOf(const juce::PopupMenu& menu)
{
    juce::StringArray items;
    // The iterator has no current item until next() has returned true, so getItem() must come
    // after it.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            items.add("-");
        else if (item.subMenu != nullptr)
            items.add(item.text + " [" + itemsOf(*item.subMenu).joinIntoString(", ") + "]");
        else
            items.add(item.text + (item.isTicked ? " *" : ""));
    }
    return items;
}

TEST(TriggerMenu, TicksTheCurrentValuesAndAddsOneThatIsNoneOfTheFew)
{
    testing_support::BareInstance processor;
    TriggerMenu menu(processor.parameters);
    EXPECT_EQ(itemsOf(menu.create()).joinIntoString(" | "),
              "Trigger | Sync * | MIDI | Audio | - | One shot | - | "
              "Audio threshold [-48.0 dB, -36.0 dB, -30.0 dB, -24.0 dB *, -18.0 dB, -12.0 dB, -6.0 dB] | "
              "Audio hold-off [10.0 ms, 25.0 ms, 50 ms *, 100 ms, 250 ms, 500 ms, 1000 ms]");

    // Values a host set between the few, and beyond the last.
    testing_support::setParameter(processor, kParameter_TriggerMode, 2.0f);
    testing_support::setParameter(processor, kParameter_OneShot, 1.0f);
    // -20 dB is not among the seven thresholds offered, so an eighth entry appears in its place by
    // value, between -24 and -18. The hold-off of 10 ms is one of those offered, so there only the
    // tick moves.
    testing_support::setParameter(processor, kParameter_TriggerThreshold, -20.0f);
    testing_support::setParameter(processor, kParameter_TriggerHoldoff, 10.0f);
    auto items = itemsOf(menu.create());
    // The heading and the separators take places in the list too: Audio is 3 after Trigger, Sync
    // and MIDI, and One shot is 5 after the separator at 4.
    EXPECT_EQ(items[3], "Audio *");
    EXPECT_EQ(items[5], "One shot *");
    EXPECT_EQ(items[7], "Audio threshold [-48.0 dB, -36.0 dB, -30.0 dB, -24.0 dB, -20.0 dB *, -18.0 dB, -12.0 dB, "
                        "-6.0 dB]");
    EXPECT_EQ(items[8], "Audio hold-off [10.0 ms *, 25.0 ms, 50 ms, 100 ms, 250 ms, 500 ms, 1000 ms]");
    testing_support::setParameter(processor, kParameter_TriggerThreshold, -3.0f);
    testing_support::setParameter(processor, kParameter_TriggerHoldoff, 5000.0f); // kept at 1000
    // The earlier list does not follow the parameters, so the menu is created again after they
    // change. -3 dB lies past the last threshold offered and is added at the end, while 1000 ms is
    // already the last hold-off and is simply ticked.
    items = itemsOf(menu.create());
    EXPECT_TRUE(items[7].endsWith("-6.0 dB, -3.0 dB *]")) << items[7];
    EXPECT_TRUE(items[8].endsWith("500 ms, 1000 ms *]")) << items[8];
}

// Every choice reaches the host as one gesture on its parameter, as a slider's
// drag does; a value already held sends nothing, and a dismissed menu does nothing.
TEST(TriggerMenu, EachChoiceIsOneHostGesture)
{
    testing_support::BareInstance processor;
    testing_support::HostRecorder host(processor);
    TriggerMenu menu(processor.parameters);
    const auto value = [&](const juce::String& id) { return processor.parameters.getRawParameterValue(id)->load(); };

    // The order of the rows matters, as they share one processor. MIDI chosen a second time is
    // already held and sends nothing, while one shot is a toggle, so the same item sets 1 and then
    // 0. Item 0 is what a popup menu gives when it is dismissed.
    const struct
    {
        // Offsets within a group count from zero, so firstHoldoffItem + 6 is the seventh hold-off,
        // 1000 ms.
        int item;
        const char* log; // what the host sees
        juce::String id;
        float value; // the parameter's plain value after the choice
    } cases[] = {
        {TriggerMenu::firstModeItem + 1, "+TriggerMode =TriggerMode -TriggerMode", kParameter_TriggerMode, 1.0f},
        {TriggerMenu::firstModeItem + 1, "", kParameter_TriggerMode, 1.0f},
        {TriggerMenu::oneShotItem, "+OneShot =OneShot -OneShot", kParameter_OneShot, 1.0f},
        {TriggerMenu::oneShotItem, "+OneShot =OneShot -OneShot", kParameter_OneShot, 0.0f},
        {TriggerMenu::firstThresholdItem + 0, "+TriggerThreshold =TriggerThreshold -TriggerThreshold",
         kParameter_TriggerThreshold, -48.0f},
        {TriggerMenu::firstThresholdItem + TriggerMenu::heldValueItem, "", kParameter_TriggerThreshold, -48.0f},
        {TriggerMenu::firstHoldoffItem + 6, "+TriggerHoldoff =TriggerHoldoff -TriggerHoldoff",
         kParameter_TriggerHoldoff, 1000.0f},
        {TriggerMenu::firstModeItem + 2, "+TriggerMode =TriggerMode -TriggerMode", kParameter_TriggerMode, 2.0f},
        {TriggerMenu::firstModeItem + 0, "+TriggerMode =TriggerMode -TriggerMode", kParameter_TriggerMode, 0.0f},
        {0, "", kParameter_TriggerMode, 0.0f},
        {TriggerMenu::firstModeItem + 3, "", kParameter_TriggerMode, 0.0f}, // no such mode
    };
    for (const auto& c : cases)
    {
        // Only the log is emptied here; the parameters keep their values for the next row.
        host.clear();
        menu.choose(c.item);
        EXPECT_EQ(host.log(), c.log) << "item " << c.item;
        EXPECT_NEAR(value(c.id), c.value, 0.01f) << "item " << c.item;
    }
    // A gesture begun but not ended would leave the host treating the parameter as still being
    // held.
    EXPECT_EQ(host.openGestures(), 0);
}

} // namespace
