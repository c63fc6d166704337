/*
 * Changes to an instance's state are gathered as marks until a flush, which tells the host once
 * however many there were. A listener on a bare processor counts what arrives, keeping
 * non-parameter state apart from the other kinds. The first test marks and flushes by hand; the
 * second lets a canvas drag and menu clicks do the marking through their edit callbacks. Counts
 * are not reset within a test, so each expectation is a running total.
 */
#include "control_fixture.h"
#include "engine/parameter_table.h"
#include "support/state/bare_instance.h"
#include "support/ui/ui_events.h"
#include "ui/sequencer/canvas.h"
#include "ui/sequencer/menu.h"

#include <gtest/gtest.h>

namespace
{
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The two conditions are tested independently, so one notification can raise both
        // counters.
        if (details.nonParameterStateChanged)
            ++stateChanges;
        if (details.parameterInfoChanged || details.programChanged || details.latencyChanged)
            ++otherChanges;
    }
    int stateChanges = 0;
    int otherChanges = 0;
};

struct AnnouncerRig
{
    AnnouncerRig() { processor.addListener(&counter); }
    // This body runs before the members are destroyed, so the listener is taken off while
    // processor and counter both still exist.
    ~AnnouncerRig() { processor.removeListener(&counter); }

    testing_support::BareInstance processor;
    ChangeCounter counter;
};

TEST(StateChangeAnnouncer, FlushAnnouncesOnceWhateverWasMarked)
{
    AnnouncerRig rig;
    auto& announcer = rig.processor.stateChangeAnnouncer;
    announcer.flush();
    EXPECT_EQ(rig.counter.stateChanges, 0) << "nothing marked, nothing said";

    announcer.markChanged();
    announcer.markChanged();
    announcer.markChanged();
    EXPECT_EQ(rig.counter.stateChanges, 0) << "marking alone sends nothing";
    announcer.flush();
    EXPECT_EQ(rig.counter.stateChanges, 1);
    announcer.flush();
    EXPECT_EQ(rig.counter.stateChanges, 1);
    EXPECT_EQ(rig.counter.otherChanges, 0) << "only the non-parameter state is reported changed";
}

TEST(StateChangeAnnouncer, ACanvasDragAndAMenuCommandReachTheHostOncePerTick)
{
    AnnouncerRig rig;
    auto& announcer = rig.processor.stateChangeAnnouncer;
    morlane::Morlane_Canvas canvas(ui_tests::OpenWindow::contextOf(rig.processor));
    morlane::Morlane_Menu menu(rig.processor.parameters, morlane::kParameter_PatternNumber);
    canvas.setBounds(0, 42, 880, 272);
    menu.setBounds(259, 327, 594, 34);
    menu.sequencerData = &rig.processor.sequencerData;
    // As the editor wires them.
    canvas.onPatternEdited = menu.onPatternEdited = [&announcer] { announcer.markChanged(); };

    testing_support::Mouse mouse(canvas);
    mouse.down(95.0f, 100.0f);
    // Nine moves follow the press, the last at x = 95 + 216 = 311. However many of them mark a
    // change, the single flush below must give a single announcement.
    for (int s = 1; s < 10; ++s)
        mouse.drag(95.0f + 24.0f * static_cast<float>(s), 100.0f + static_cast<float>(s));
    mouse.up();
    announcer.flush(); // the editor's timer tick
    EXPECT_EQ(rig.counter.stateChanges, 1);

    testing_support::Mouse menuMouse(menu);
    const auto reset = menu.getItemArea(morlane::Morlane_Menu::resetItem).getCentre();
    menuMouse.click(reset.x, reset.y);
    announcer.flush();
    EXPECT_EQ(rig.counter.stateChanges, 2);

    menuMouse.click(reset.x, reset.y); // already reset: no change, nothing to announce
    announcer.flush();
    EXPECT_EQ(rig.counter.stateChanges, 2);
}
} // namespace
