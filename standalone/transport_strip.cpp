/*
 * Shows the player's state and passes the user's actions on to it. Handlers that change the player
 * do so first and then call refresh, which reads everything back from it, so the strip keeps no
 * playing state, tempo or source of its own. Change messages from the player lead to the same
 * refresh. A 30 Hz timer covers what moves by itself: the bar and beat counter, and the play state
 * and tempo while JACK leads.
 */
#include "standalone/transport_strip.h"

#include "ui/fonts.h"
#include "ui/palette.h"

namespace morlane
{
Morlane_TransportStrip::Morlane_TransportStrip(StandalonePlayer& playerToControl)
    : tempoField(StandaloneTransport::kMinTempo, StandaloneTransport::kMaxTempo, StandaloneTransport::kDefaultTempo),
      player(playerToControl)
{
    setSize(kWidth, kHeight);

    // Positions are in the unscaled 880 by 36 layout. The gap from x 230 to 318 holds the counter
    // and a divider, which paint draws itself.
    playButton.setBounds(8, 6, 28, 24);
    playButton.setTitle("Play");
    playButton.onClick = [this] { togglePlaying(); };

    tempoField.setBounds(42, 6, 96, 24);
    tempoField.onChange = [this](double bpm)
    {
        player.setTempo(bpm);
        refresh();
    };

    tapButton.setBounds(144, 6, 40, 24);
    tapButton.setText("Tap");
    tapButton.onClick = [this] { tap(); };

    signatureButton.setBounds(190, 6, 40, 24);
    signatureButton.onClick = [this] { showSignatureMenu(); };

    sourceButton.setBounds(318, 6, 96, 24);
    sourceButton.onClick = [this] { showSourceMenu(); };

    actionButton.setBounds(420, 6, 220, 24);
    actionButton.leftAligned = true;
    actionButton.onClick = [this] { actionClicked(); };

    deviceButton.setBounds(646, 6, 226, 24);
    deviceButton.leftAligned = true;
    // The callback is looked up at the click, so it can be set after the strip is built; until
    // then a click does nothing.
    deviceButton.onClick = [this]
    {
        if (onAudioSettings != nullptr)
            onAudioSettings();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             &playButton, &tempoField, &tapButton, &signatureButton, &sourceButton, &actionButton, &deviceButton})
        addAndMakeVisible(c);

    player.addChangeListener(this);
    // Fills in the texts and the counter before the first timer tick.
    refresh();
    startTimerHz(30);
}

Morlane_TransportStrip::~Morlane_TransportStrip()
{
    stopTimer();
    // The player is only referenced here and must not keep a pointer to a strip that is gone.
    player.removeChangeListener(this);
}

void Morlane_TransportStrip::togglePlaying()
{
    player.setPlaying(!player.isPlaying());
    refresh();
}

void Morlane_TransportStrip::tap()
{
    // The tapper wants seconds from a steady clock, and this counter runs in milliseconds
    // independent of the time of day.
    const double now = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    // The first tap, or one after a long pause, gives no value and leaves the tempo as it was.
    if (const auto bpm = tapper.tap(now))
    {
        player.setTempo(*bpm);
        refresh();
    }
}

juce::String Morlane_TransportStrip::counterText() const
{
    const auto position = player.getTransport().getBarAndBeat();
    return juce::String(position.bar) + "." + juce::String(position.beat);
}

void Morlane_TransportStrip::showPlayState()
{
    auto& transport = player.getTransport();
    const bool playing = player.isPlaying();
    const bool following = player.isFollowingJack();
    playButton.setGlyph(playing ? Morlane_StripButton::Glyph::stop : Morlane_StripButton::Glyph::play);
    playButton.setTitle(playing ? "Stop" : "Play");
    playButton.setColour(Morlane_StripButton::foregroundColourId, playing ? Colours::green : Colours::white);
    playButton.setEnabled(player.hasDevice());
    // The cases are tested in order: a missing device outranks JACK, and JACK outranks the strip's
    // own play and stop texts.
    playButton.setTooltip(!player.hasDevice() ? "No audio device: nothing can play. Choose one in the audio settings "
                                                "(the device box on the right)."
                          : following ? (playing ? "Stop JACK's transport (space)" : "Start JACK's transport (space)")
                          : playing   ? "Stop; the position stays (space)"
                                      : "Play from bar 1 (space)");
    // While JACK leads, the field shows the tempo being heard and not the one set here, which
    // returns once following ends.
    tempoField.setValue(following ? transport.getHeardTempo() : transport.getTempo());
}

void Morlane_TransportStrip::refresh()
{
    auto& transport = player.getTransport();
    showPlayState();
    signatureButton.setText(transport.getTimeSignature().toString());

    const bool fileSource = player.getSource() == StandalonePlayer::Source::file;
    sourceButton.setText(fileSource ? juce::String("File") : juce::String("Input"));
    if (fileSource)
    {
        const auto file = player.getAudioFile();
        const auto problem = player.getAudioFileProblem();
        // A missing file is tested first, so the invitation to open one wins over a problem text;
        // a problem in turn replaces the file name.
        if (file == juce::File())
            actionButton.setText(juce::String::fromUTF8("open audio file\xe2\x80\xa6"));
        else if (problem.isNotEmpty())
            actionButton.setText(problem);
        else
            actionButton.setText(file.getFileName());
        actionButton.setColour(Morlane_StripButton::foregroundColourId,
                               problem.isNotEmpty() ? Colours::red : Colours::white);
    }
    else
    {
        // The label gives the present state and then what a click will do, so text and colour both
        // have to come from the same muted value.
        const bool muted = player.isInputMuted();
        actionButton.setText(muted ? juce::String::fromUTF8("input muted \xe2\x80\x94 enable")
                                   : juce::String::fromUTF8("input on \xe2\x80\x94 mute"));
        actionButton.setColour(Morlane_StripButton::foregroundColourId, muted ? Colours::yellow : Colours::green);
    }

    const auto device = player.describeDevice();
    deviceButton.setText(device);
    deviceButton.setColour(Morlane_StripButton::foregroundColourId,
                           player.getDeviceManager().getCurrentAudioDevice() == nullptr ? Colours::orange
                                                                                        : Colours::white);
    // Run directly so that the counter is right at once and does not wait up to a thirtieth of a
    // second for the next tick.
    timerCallback();
}

void Morlane_TransportStrip::paint(juce::Graphics& g)
{
    g.fillAll(Colours::darker);
    g.setColour(Colours::black);
    g.fillRect(0, kHeight - 1, kWidth, 1);

    g.setFont(Fonts::time());
    g.setColour(player.isPlaying() ? Colours::green : Colours::white);
    // Draws the text the timer last stored, so what is on screen is what the next tick compares
    // with.
    g.drawText(shownCounter, counterBounds(), juce::Justification::centred, false);
    g.setColour(Colours::grey);
    // The first divider stands between the counter, which ends at 304, and the source button at
    // 318; the second between the action button, which ends at 640, and the device button at 646.
    g.fillRect(310, 10, 1, 16);
    g.fillRect(644 - 1, 10, 1, 16);
}

void Morlane_TransportStrip::timerCallback()
{
    // JACK's transport may start, stop or change its tempo from elsewhere.
    if (player.isFollowingJack())
        showPlayState();
    const auto text = counterText();
    // Most ticks fall within the same beat; comparing the text limits repainting to real changes,
    // and to the counter's own area.
    if (text != shownCounter)
    {
        shownCounter = text;
        repaint(counterBounds());
    }
}

void Morlane_TransportStrip::changeListenerCallback(juce::ChangeBroadcaster*)
{
    refresh();
}

void Morlane_TransportStrip::showSignatureMenu()
{
    juce::PopupMenu menu;
    const auto& choices = TimeSignature::choices();
    const auto current = player.getTransport().getTimeSignature();
    // Ids start at 1 because a dismissed menu returns 0. 4/4 is the third choice: index 2, id 3,
    // and result - 1 leads back to index 2. A metre outside the list leaves no entry ticked.
    for (size_t i = 0; i < choices.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, choices[i].toString(), true, choices[i] == current);
    // The menu returns at once and answers later, when the strip may already be deleted; the safe
    // pointer then reads as null.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&signatureButton),
                       [safe = juce::Component::SafePointer<Morlane_TransportStrip>(this)](int result)
                       {
                           if (safe == nullptr || result <= 0)
                               return;
                           safe->player.setTimeSignature(TimeSignature::choices()[static_cast<size_t>(result - 1)]);
                           safe->refresh();
                       });
}

void Morlane_TransportStrip::showSourceMenu()
{
    const bool fileSource = player.getSource() == StandalonePlayer::Source::file;
    juce::PopupMenu menu;
    menu.addItem(1, "Live input", true, !fileSource);
    // Can be chosen only once a file has been set; before that, the last entry is the way to get
    // one.
    menu.addItem(2, "Audio file", player.getAudioFile() != juce::File(), fileSource);
    menu.addSeparator();
    menu.addItem(3, juce::String::fromUTF8("Open audio file\xe2\x80\xa6"));
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&sourceButton),
                       [safe = juce::Component::SafePointer<Morlane_TransportStrip>(this)](int result)
                       {
                           if (safe == nullptr)
                               return;
                           // A dismissed menu gives 0, which matches no branch and only leads to a
                           // refresh.
                           if (result == 1)
                               safe->player.setSource(StandalonePlayer::Source::input);
                           else if (result == 2)
                               safe->player.setSource(StandalonePlayer::Source::file);
                           else if (result == 3 && safe->onOpenAudioFile != nullptr)
                               safe->onOpenAudioFile();
                           safe->refresh();
                       });
}

void Morlane_TransportStrip::actionClicked()
{
    // With the file source the button opens the dialog even when a file is already set, so the
    // mute state can be changed only under live input.
    if (player.getSource() == StandalonePlayer::Source::file)
    {
        if (onOpenAudioFile != nullptr)
            onOpenAudioFile();
        return;
    }
    player.setInputMuted(!player.isInputMuted());
    refresh();
}
} // namespace morlane
