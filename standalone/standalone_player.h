#pragma once

#include "standalone/audio_file_loader.h"
#include "standalone/file_looper.h"
#include "standalone/jack_transport_client.h"
#include "standalone/loop_audio_exchange.h"
#include "standalone/midi_input_choice.h"
#include "standalone/midi_input_queue.h"
#include "standalone/standalone_device_manager.h"
#include "standalone/standalone_transport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace morlane
{
// Plays one plug-in instance through the computer's audio device, as the
// Standalone application's host: the device, the transport the processor reads
// as its play head, and the source of the audio it processes, which is either
// the device's live input or an audio file looped in time with the transport.
//
// Live input is muted until the user enables it (the feedback guard: with
// speakers, a microphone and an effect in between, the sound would otherwise
// build up to a howl), and the choice is remembered.
//
// The device may be JACK's; then the transport can follow JACK's instead of its
// own. A device that goes away (its card unplugged, its JACK server stopped)
// is closed, so the window shows that there is none, and opened again once it
// is back.
//
// Notes from the MIDI inputs the user enabled reach the processor in the next
// block, each at the sample of its arrival. While a file loop plays, the device's
// live input (when it has input channels) is the processor's sidechain, which the
// audio trigger listens to: a drum pad or a microphone can restart the pattern over
// the loop. It is never heard, so the feedback guard does not hold it back. While
// the live input is itself the source, there is no sidechain and the trigger listens
// to the main input, as in a host that connects none.
//
// Everything the user sets (tempo, metre, source, file, the guard, the device,
// its MIDI inputs, following JACK) and the plug-in's state are kept in the settings given.
// The audio callback never allocates, locks or waits; it takes what the window set once per block.
class StandalonePlayer : public juce::AudioIODeviceCallback,
                         public juce::ChangeBroadcaster,
                         private juce::ChangeListener,
                         private juce::Timer
{
public:
    enum class Source
    {
        input,
        file
    };

    // Restores what the settings hold (the file is read now; a missing or
    // unreadable one is remembered with its problem). No device is opened yet.
    StandalonePlayer(std::unique_ptr<juce::AudioProcessor> processorToPlay, juce::PropertySet& settingsToUse);
    ~StandalonePlayer() override;

    // Opens the device the settings remember, else the system's default one;
    // with device types given, only those are offered (tests). Without any
    // device nothing plays and nothing fails.
    void openAudioDevice(std::vector<std::unique_ptr<juce::AudioIODeviceType>> onlyTheseTypes = {});

    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    StandaloneTransport& getTransport() noexcept { return transport; }
    // The device's name and rate, or "no audio device".
    juce::String describeDevice();
    bool hasDevice() const noexcept { return deviceManager.getCurrentAudioDevice() != nullptr; }
    // Reads the device lists again (the settings do so when they open).
    void rescanDevices();

    // The MIDI inputs the choice opens (before openAudioDevice; tests give their own).
    void setMidiDevices(MidiInputChoice::Devices devices) { midiChoice.setDevices(std::move(devices)); }
    const MidiInputChoice& getMidiInputChoice() const noexcept { return midiChoice; }
    // Where the enabled MIDI inputs' messages go (the device manager calls it on its MIDI thread).
    juce::MidiInputCallback& getMidiInputCallback() noexcept { return midiQueue; }

    // Play and stop: the own transport's, or JACK's while following it.
    void setPlaying(bool shouldPlay);
    bool isPlaying() const noexcept;
    // The choice (remembered); it applies while the device is JACK's.
    void setFollowJackTransport(bool shouldFollow);
    bool getFollowJackTransport() const noexcept { return followJack; }
    bool isJackDevice() const;
    // The transport follows JACK's now.
    bool isFollowingJack() const noexcept { return followedClient.load() != nullptr; }

    // Changes that are remembered.
    void setTempo(double bpm);
    void setTimeSignature(TimeSignature signature);
    void setSource(Source newSource);
    Source getSource() const noexcept { return static_cast<Source>(source.load()); }
    // The feedback guard: live input is heard only once the user enables it.
    void setInputMuted(bool muted);
    bool isInputMuted() const noexcept { return inputIsMuted.load(); }

    // Reads the file and loops it (the source becomes the file). A file that
    // cannot be used changes nothing; the result names the problem.
    juce::Result loadAudioFile(const juce::File& file);
    juce::File getAudioFile() const { return audioFile; }
    // Why the remembered file does not play (empty when it does, or when there is none).
    juce::String getAudioFileProblem() const { return audioFileProblem; }
    const AudioFileLoader& getLoader() const noexcept { return loader; }
    // The loop audio prepared for the device, if any (message thread).
    const LoopAudio* getLoopAudio() const noexcept { return loopExchange.published(); }

    // Writes the plug-in's state into the settings when it changed since the last write.
    void savePluginState();

    // The device's callback (its thread; tests call it directly).
    void audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                          float* const* outputChannelData, int numOutputChannels, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    // A device that stopped working is closed; a lost one is looked for again.
    void watchDevice();
    void loseDevice();
    void lookForLostDevice();
    void updateFollowing();
    // Audio thread: the transport's next block, its own or JACK's (from `offset` into the cycle).
    void beginBlock(const JackTransportClient* followed, int offset) noexcept;
    // Audio thread: the source's n samples from `done` into the work buffer's first two channels.
    void fillSource(Source currentSource, const LoopAudio* loop, bool inputLive, const float* const* inputs,
                    int numInputs, int done, int n) noexcept;
    // Audio thread: the live input's n samples from `done` as the sidechain, after the
    // main channels in `channels`; returns the channel count.
    int addSidechain(std::array<float*, 4>& channels, const float* const* inputs, int numInputs, int done,
                     int n) noexcept;
    void prepareLoopForDevice(bool newRecording);
    void restoreSettings();
    void saveDeviceSetup();

    juce::PropertySet& settings;
    StandaloneTransport transport;
    std::unique_ptr<juce::AudioProcessor> processor;
    AudioFileLoader loader;
    AudioFileLoader::Recording recording;
    juce::File audioFile;
    juce::String audioFileProblem;
    juce::String lastSavedState;

    // Shared with the audio callback.
    std::atomic<int> source{static_cast<int>(Source::input)};
    std::atomic<bool> inputIsMuted{true};
    LoopAudioExchange loopExchange;
    std::atomic<double> deviceRate{0.0};
    // Set while the transport follows JACK's (the audio callback reads it).
    std::atomic<JackTransportClient*> followedClient{nullptr};
    // Audio callbacks so far, for the watch on a device that stops calling.
    std::atomic<std::uint64_t> callbacks{0};

    // Audio callback only (sized before it starts).
    FileLooper looper;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
    int blockCapacity = 0;
    int processorChannels = 2;
    int sidechainChannels = 0;
    double blockRate = 44100.0;

    MidiInputQueue midiQueue;
    MidiInputChoice midiChoice;

    JackTransportClient jack;
    bool followJack = false;
    // Message thread: the device watch.
    juce::AudioIODevice* watchedDevice = nullptr;
    std::uint64_t callbacksSeen = 0;
    double lastCallbackTime = 0.0, lastSearchTime = 0.0;
    bool deviceLost = false;
    juce::StringArray soundDevicesSeen;
    StandaloneDeviceManager deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StandalonePlayer)
};
} // namespace morlane
