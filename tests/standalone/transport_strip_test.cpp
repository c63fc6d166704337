#include "standalone_test_rig.h"

#include "plugin/shell/processor.h"
#include "standalone/standalone_content.h"
#include "support/ui/ui_events.h"

#include <gtest/gtest.h>

namespace
{
using morlane::Morlane_StandaloneContent;
using morlane::Morlane_StripButton;
using morlane::StandalonePlayer;
using standalone_test::PlayerRig;
using testing_support::Mouse;

// The strip and the content around the plug-in's window, without a window:
// controls driven by mouse events and keys, a file dropped on it.
TEST(StandaloneStrip, PlayMuteGuardKeysAndADroppedFile)
{
    PlayerRig rig(std::make_unique<MorlaneTemplateAudioProcessor>());
    Morlane_StandaloneContent content(*rig.player);
    auto& strip = content.getStrip();
    ASSERT_NE(content.getEditor(), nullptr);
    EXPECT_EQ(content.getWidth(), 880);
    EXPECT_EQ(content.getHeight(), 36 + 386);

    EXPECT_EQ(strip.playButton.getGlyph(), Morlane_StripButton::Glyph::play);
    Mouse(strip.playButton).click(10, 10);
    EXPECT_TRUE(rig.player->getTransport().isPlaying());
    EXPECT_EQ(strip.playButton.getGlyph(), Morlane_StripButton::Glyph::stop);
    rig.device().renderBlocks(110); // past beat 2 at 120 bpm (24000 samples)
    testing_support::runDispatchLoopUntil(60);
    EXPECT_EQ(strip.counterText(), "1.3");
    EXPECT_TRUE(content.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(rig.player->getTransport().isPlaying());

    EXPECT_EQ(strip.actionButton.getText(), juce::String::fromUTF8("input muted \xe2\x80\x94 enable"));
    Mouse(strip.actionButton).click(10, 10);
    EXPECT_FALSE(rig.player->isInputMuted());
    EXPECT_EQ(strip.actionButton.getText(), juce::String::fromUTF8("input on \xe2\x80\x94 mute"));
    EXPECT_EQ(strip.deviceButton.getText(), "Test device, 48 kHz");

    // The plug-in window scales: the strip follows it.
    content.getEditor()->setSize(1760, 772);
    EXPECT_EQ(content.getWidth(), 1760);
    EXPECT_EQ(content.getHeight(), 72 + 772);

    const juce::StringArray wanted{"/x/a.wav", "/x/b.FLAC", "/x/c.aiff", "/x/d.ogg", "/x/e.mp3"};
    for (const auto& path : wanted)
        EXPECT_TRUE(content.isInterestedInFileDrag({path})) << path;
    EXPECT_FALSE(content.isInterestedInFileDrag({"/x/notes.txt", "/x/preset.ml"}));

    juce::AudioBuffer<float> tone(1, 4800);
    tone.clear();
    const auto file = rig.folder.getChildFile("beat.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(file.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer(tone, 0, 4800);
    }
    content.filesDropped({"/x/notes.txt", file.getFullPathName()}, 100, 100);
    EXPECT_EQ(rig.player->getSource(), StandalonePlayer::Source::file);
    EXPECT_EQ(rig.player->getAudioFile(), file);
    EXPECT_EQ(strip.sourceButton.getText(), "File");
    EXPECT_EQ(strip.actionButton.getText(), "beat.wav");
}

TEST(StandaloneStrip, ShowsWhenThereIsNoAudioDevice)
{
    PlayerRig rig(std::make_unique<standalone_test::RecordingProcessor>(), {}, false);
    morlane::Morlane_TransportStrip strip(*rig.player);
    EXPECT_EQ(strip.deviceButton.getText(), "no audio device");
    // Nothing can play: play is disabled and says why; neither it nor the space bar starts a
    // transport that would seem to run. The tempo still answers.
    EXPECT_FALSE(strip.playButton.isEnabled());
    EXPECT_TRUE(strip.playButton.getTooltip().startsWith("No audio device"));
    Mouse(strip.playButton).click(10, 10);
    strip.togglePlaying();
    EXPECT_FALSE(rig.player->getTransport().isPlaying());
    EXPECT_EQ(strip.counterText(), "1.1");
    rig.player->setTempo(90.0);
    strip.refresh();
    EXPECT_EQ(strip.tempoField.getValue(), 90.0);

    // A device that comes gives play back (the player tells the strip).
    rig.openDevice();
    testing_support::runDispatchLoopUntil(30);
    EXPECT_TRUE(strip.playButton.isEnabled());
    strip.togglePlaying();
    EXPECT_TRUE(rig.player->getTransport().isPlaying());
}
} // namespace
