#pragma once

#include "standalone/standalone_player.h"
#include "standalone/tempo_tapper.h"
#include "ui/strip_button.h"
#include "ui/tempo_field.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace morlane
{
// The Standalone's transport and source, above the plug-in's window: play and
// stop, the tempo, tap tempo, the metre, the bar and beat counter, the source
// (live input with its mute guard, or a looped audio file) and the audio
// device. Laid out once at its design size (kWidth by kHeight) and scaled with
// the plug-in's window by a transform.
class Morlane_TransportStrip : public juce::Component, private juce::Timer, private juce::ChangeListener
{
public:
    static constexpr int kWidth = 880;
    static constexpr int kHeight = 36;

    explicit Morlane_TransportStrip(StandalonePlayer& playerToControl);
    ~Morlane_TransportStrip() override;

    // What the window does for the strip: the device dialog and the file dialog.
    std::function<void()> onAudioSettings;
    std::function<void()> onOpenAudioFile;

    void togglePlaying();
    void tap();
    // Brings every control up to date with the player (also on its change messages).
    void refresh();

    void paint(juce::Graphics& g) override;

    // The controls, for tests and the real-window layout.
    Morlane_StripButton playButton, tapButton, signatureButton, sourceButton, actionButton, deviceButton;
    Morlane_TempoField tempoField;
    static juce::Rectangle<int> counterBounds() { return {236, 6, 68, 24}; }
    juce::String counterText() const;

private:
    void timerCallback() override;
    // The play button (disabled without a device) and the tempo shown.
    void showPlayState();
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void showSignatureMenu();
    void showSourceMenu();
    void actionClicked();

    StandalonePlayer& player;
    TempoTapper tapper;
    juce::String shownCounter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Morlane_TransportStrip)
};
} // namespace morlane
