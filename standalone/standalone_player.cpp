#include "standalone/standalone_player.h"

#include "engine/number_text.h"
#include "plugin/shell/processor.h"
#include "standalone/standalone_settings.h"

namespace morlane
{
namespace
{
const juce::String kInputSource{"input"};
const juce::String kFileSource{"file"};
// A device of the framework's ALSA type stops calling back without a word when
// its card goes: this long without a callback counts as gone.
constexpr double kSilentDeviceMilliseconds = 2000.0;
// How often a lost device, and the sound cards, are looked for.
constexpr double kSearchMilliseconds = 2000.0;

// The sound cards' device files: they change when a card comes or goes.
juce::StringArray soundDeviceFiles()
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File("/dev/snd"), false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

// The device manager's setup without its MIDI inputs: the MIDI input choice keeps those.
std::unique_ptr<juce::XmlElement> withoutMidiInputs(std::unique_ptr<juce::XmlElement> setup)
{
    if (setup != nullptr)
        setup->deleteAllChildElementsWithTagName("MIDIINPUT");
    return setup;
}

// Room for this many notes in a block (the plug-in keeps as many).
constexpr int kMaxMidiMessagesPerBlock = MorlaneTemplateAudioProcessor::kMaxMidiEventsPerBlock;
} // namespace

StandalonePlayer::StandalonePlayer(std::unique_ptr<juce::AudioProcessor> processorToPlay,
                                   juce::PropertySet& settingsToUse)
    : settings(settingsToUse), processor(std::move(processorToPlay)),
      midiChoice(settingsToUse, StandaloneSettings::midiInputsKey)
{
    midiChoice.setDevices(MidiInputChoice::Devices::of(deviceManager));
    jassert(processor != nullptr);
    processor->setPlayHead(&transport);
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    JackTransportClient::silenceLibraryMessages();
    restoreSettings();
    deviceManager.addChangeListener(this);
    startTimer(500);
}

StandalonePlayer::~StandalonePlayer()
{
    stopTimer();
    deviceManager.removeChangeListener(this);
    saveDeviceSetup();
    deviceManager.removeMidiInputDeviceCallback({}, &midiQueue);
    deviceManager.removeAudioCallback(this);
    deviceManager.closeAudioDevice();
    followedClient.store(nullptr);
    jack.close();
    savePluginState();
    processor->setPlayHead(nullptr);
}

void StandalonePlayer::restoreSettings()
{
    transport.setTempo(settings.containsKey(StandaloneSettings::tempoKey)
                           ? readNumber(settings.getValue(StandaloneSettings::tempoKey))
                           : StandaloneTransport::kDefaultTempo);
    if (const auto signature = TimeSignature::fromString(settings.getValue(StandaloneSettings::timeSignatureKey)))
        transport.setTimeSignature(*signature);

    inputIsMuted.store(settings.getBoolValue(StandaloneSettings::muteInputKey, true));
    followJack = settings.getBoolValue(StandaloneSettings::followJackTransportKey, false);

    juce::MemoryBlock state;
    if (state.fromBase64Encoding(settings.getValue(StandaloneSettings::pluginStateKey)) && state.getSize() > 0)
    {
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        lastSavedState = settings.getValue(StandaloneSettings::pluginStateKey);
    }

    const auto path = settings.getValue(StandaloneSettings::audioFileKey);
    if (path.isNotEmpty() && juce::File::isAbsolutePath(path))
    {
        audioFile = juce::File(path);
        AudioFileLoader::Recording loaded;
        const auto result = loader.load(audioFile, loaded);
        if (result.wasOk())
            recording = std::move(loaded);
        else
            audioFileProblem = result.getErrorMessage();
    }
    const bool fileChosen = settings.getValue(StandaloneSettings::sourceKey) == kFileSource;
    source.store(static_cast<int>(fileChosen ? Source::file : Source::input));
}

void StandalonePlayer::openAudioDevice(std::vector<std::unique_ptr<juce::AudioIODeviceType>> onlyTheseTypes)
{
    for (auto& type : onlyTheseTypes)
        deviceManager.addAudioDeviceType(std::move(type));

    deviceManager.addAudioCallback(this);
    deviceManager.addMidiInputDeviceCallback({}, &midiQueue);
    const auto saved = withoutMidiInputs(settings.getXmlValue(StandaloneSettings::audioSetupKey));
    // Without any device this leaves none open, which the window reports.
    deviceManager.initialise(2, 2, saved.get(), true);
    midiChoice.update();
    soundDevicesSeen = soundDeviceFiles();
    updateFollowing();
    sendChangeMessage();
}

void StandalonePlayer::rescanDevices()
{
    deviceManager.rescanDevices();
    midiChoice.update();
    soundDevicesSeen = soundDeviceFiles();
    // A device that is no longer listed went away: no device (rather than another one
    // taken in its place) until it is back.
    if (const auto* device = deviceManager.getCurrentAudioDevice())
    {
        const auto typeName = device->getTypeName();
        const auto name = device->getName();
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            if (type->getTypeName() == typeName && !type->getDeviceNames(false).contains(name) &&
                !type->getDeviceNames(true).contains(name))
            {
                loseDevice();
                break;
            }
    }
    // The settings, if open, show the lists as they are now.
    deviceManager.sendChangeMessage();
}

bool StandalonePlayer::isJackDevice() const
{
    const auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->getTypeName() == "JACK";
}

void StandalonePlayer::updateFollowing()
{
    // With a JACK device the transport client is open, following or not: it also tells
    // when the server goes away (the framework's device tells no one).
    const bool open = isJackDevice() && jack.open();
    followedClient.store(open && followJack ? &jack : nullptr);
}

void StandalonePlayer::setFollowJackTransport(bool shouldFollow)
{
    followJack = shouldFollow;
    settings.setValue(StandaloneSettings::followJackTransportKey, shouldFollow);
    updateFollowing();
    sendChangeMessage();
}

void StandalonePlayer::setPlaying(bool shouldPlay)
{
    if (shouldPlay && !hasDevice())
        return;
    if (auto* followed = followedClient.load())
        shouldPlay ? followed->start() : followed->stop();
    else
        transport.setPlaying(shouldPlay);
}

bool StandalonePlayer::isPlaying() const noexcept
{
    return isFollowingJack() ? transport.wasHeardPlaying() : transport.isPlaying();
}

juce::String StandalonePlayer::describeDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return "no audio device";
    // The rate the device started at (asking a JACK device whose server just went away
    // would race with the framework's handling of it).
    const auto rate = deviceRate.load();
    const auto name = device->getTypeName() == "JACK" ? "JACK: " + device->getName() : device->getName();
    return name + ", " + juce::String(rate / 1000.0, rate == std::floor(rate / 1000.0) * 1000.0 ? 0 : 1) + " kHz" +
           (isFollowingJack() ? juce::String::fromUTF8(" \xc2\xb7 JACK transport") : juce::String());
}

void StandalonePlayer::setTempo(double bpm)
{
    transport.setTempo(bpm);
    settings.setValue(StandaloneSettings::tempoKey, transport.getTempo());
}

void StandalonePlayer::setTimeSignature(TimeSignature signature)
{
    transport.setTimeSignature(signature);
    settings.setValue(StandaloneSettings::timeSignatureKey, transport.getTimeSignature().toString());
}

void StandalonePlayer::setSource(Source newSource)
{
    source.store(static_cast<int>(newSource));
    settings.setValue(StandaloneSettings::sourceKey, newSource == Source::file ? kFileSource : kInputSource);
    sendChangeMessage();
}

juce::Result StandalonePlayer::loadAudioFile(const juce::File& file)
{
    AudioFileLoader::Recording loaded;
    const auto result = loader.load(file, loaded);
    if (result.failed())
        return result;

    recording = std::move(loaded);
    audioFile = file;
    audioFileProblem.clear();
    settings.setValue(StandaloneSettings::audioFileKey, file.getFullPathName());
    prepareLoopForDevice(true);
    setSource(Source::file);
    return result;
}

void StandalonePlayer::prepareLoopForDevice(bool newRecording)
{
    const double rate = deviceRate.load();
    if (recording.sampleRate <= 0.0 || rate <= 0.0)
        return;
    const auto* current = loopExchange.published();
    if (!newRecording && current != nullptr && current->sampleRate == rate)
        return;
    loopExchange.publish(AudioFileLoader::prepareForDevice(recording, rate));
}

void StandalonePlayer::savePluginState()
{
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    const auto text = state.toBase64Encoding();
    if (text == lastSavedState)
        return;
    settings.setValue(StandaloneSettings::pluginStateKey, text);
    lastSavedState = text;
}

void StandalonePlayer::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The device changed (opened, closed, another one chosen), or its MIDI inputs.
    midiChoice.followEnabled();
    saveDeviceSetup();
    if (hasDevice())
        deviceLost = false;
    updateFollowing();
    sendChangeMessage();
}

void StandalonePlayer::saveDeviceSetup()
{
    if (auto xml = withoutMidiInputs(deviceManager.createStateXml()))
        settings.setValue(StandaloneSettings::audioSetupKey, xml.get());
}

void StandalonePlayer::setInputMuted(bool muted)
{
    inputIsMuted.store(muted);
    settings.setValue(StandaloneSettings::muteInputKey, muted);
    sendChangeMessage();
}

void StandalonePlayer::timerCallback()
{
    loopExchange.collect();
    watchDevice();
}

void StandalonePlayer::watchDevice()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != watchedDevice)
    {
        watchedDevice = device;
        lastCallbackTime = now;
    }
    if (const auto count = callbacks.load(); count != callbacksSeen)
    {
        callbacksSeen = count;
        lastCallbackTime = now;
    }
    if (device != nullptr)
    {
        // A JACK device is gone with its server (the transport client hears of it); one of
        // ALSA's when it stops calling back.
        const bool jackDevice = device->getTypeName() == "JACK";
        const bool gone = jackDevice ? jack.serverWentAway()
                                     : !device->isOpen() || (device->getTypeName() == "ALSA" &&
                                                             now - lastCallbackTime > kSilentDeviceMilliseconds);
        if (gone)
        {
            loseDevice();
            return;
        }
    }
    if (now - lastSearchTime < kSearchMilliseconds)
        return;
    lastSearchTime = now;
    if (deviceLost)
        lookForLostDevice();
    else if (const auto cards = soundDeviceFiles(); cards != soundDevicesSeen)
        rescanDevices(); // a card came or went
    else if (midiChoice.update())
        deviceManager.sendChangeMessage(); // a MIDI input came or went: the settings show it
}

void StandalonePlayer::loseDevice()
{
    deviceLost = true;
    transport.setPlaying(false);
    deviceManager.closeAudioDevice();
    // No callback runs now: the transport client can go too.
    followedClient.store(nullptr);
    jack.close();
    watchedDevice = nullptr;
    lastSearchTime = juce::Time::getMillisecondCounterHiRes();
    sendChangeMessage();
}

void StandalonePlayer::lookForLostDevice()
{
    // Only the device the settings remember (or, with none remembered, the default), so only
    // its type's list is read again (reading ALSA's opens every device it lists).
    const auto saved = withoutMidiInputs(settings.getXmlValue(StandaloneSettings::audioSetupKey));
    const auto typeName = saved != nullptr ? saved->getStringAttribute("deviceType") : juce::String();
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (typeName.isEmpty() || type->getTypeName() == typeName)
            type->scanForDevices();
    deviceManager.initialise(2, 2, saved.get(), saved == nullptr);
    // Setting the device up again closed the MIDI inputs.
    midiChoice.update();
    if (hasDevice())
    {
        deviceLost = false;
        updateFollowing();
        sendChangeMessage();
    }
}

void StandalonePlayer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    const double rate = device->getCurrentSampleRate();
    blockCapacity = juce::jmax(1, device->getCurrentBufferSizeSamples());
    const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    processorChannels = outputs == 1 ? 1 : 2;

    const auto set = processorChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference(0) = set;
    layout.outputBuses.getReference(0) = set;
    // The sidechain, where the processor has one, takes the device's inputs (none: off).
    const int inputs = device->getActiveInputChannels().countNumberOfSetBits();
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference(1) = inputs == 0   ? juce::AudioChannelSet::disabled()
                                            : inputs == 1 ? juce::AudioChannelSet::mono()
                                                          : juce::AudioChannelSet::stereo();
    processor->setBusesLayout(layout);
    sidechainChannels = processor->getBusCount(true) > 1 ? juce::jmin(2, processor->getChannelCountOfBus(true, 1)) : 0;
    processor->setRateAndBufferSizeDetails(rate, blockCapacity);
    processor->prepareToPlay(rate, blockCapacity);

    work.setSize(4, blockCapacity);
    work.clear();
    midi.ensureSize(MorlaneTemplateAudioProcessor::kMidiBufferBytes);
    blockRate = rate;
    // Notes played while no device ran are not played now.
    midiQueue.discard();
    transport.prepare(rate);
    deviceRate.store(rate);
    // No block runs now: the loop can be made ready for this rate before the first one.
    prepareLoopForDevice(false);
}

void StandalonePlayer::audioDeviceStopped()
{
    processor->releaseResources();
}

void StandalonePlayer::beginBlock(const JackTransportClient* followed, int offset) noexcept
{
    if (followed == nullptr)
    {
        transport.beginBlock();
        return;
    }
    // JACK's position at the start of its cycle, moved on to this block's first sample.
    auto position = followed->query();
    position.frame += offset;
    transport.beginFollowedBlock(position);
}

void StandalonePlayer::fillSource(Source currentSource, const LoopAudio* loop, bool inputLive,
                                  const float* const* inputs, int numInputs, int done, int n) noexcept
{
    float* left = work.getWritePointer(0);
    float* right = work.getWritePointer(1);
    if (currentSource == Source::file)
    {
        looper.render(loop, transport, left, right, n);
    }
    else
    {
        looper.idle();
        if (inputLive && inputs[0] != nullptr)
        {
            const float* inLeft = inputs[0] + done;
            const float* inRight = numInputs > 1 && inputs[1] != nullptr ? inputs[1] + done : inLeft;
            juce::FloatVectorOperations::copy(left, inLeft, n);
            juce::FloatVectorOperations::copy(right, inRight, n);
        }
        else
        {
            juce::FloatVectorOperations::clear(left, n);
            juce::FloatVectorOperations::clear(right, n);
        }
    }
    if (processorChannels == 1)
    {
        juce::FloatVectorOperations::add(left, right, n);
        juce::FloatVectorOperations::multiply(left, 0.5f, n);
    }
}

int StandalonePlayer::addSidechain(std::array<float*, 4>& channels, const float* const* inputs, int numInputs, int done,
                                   int n) noexcept
{
    int count = processorChannels;
    for (int channel = 0; channel < sidechainChannels; ++channel)
    {
        const float* in = inputs[juce::jmin(channel, numInputs - 1)];
        if (in == nullptr)
            in = inputs[0];
        float* out = work.getWritePointer(2 + channel);
        if (in != nullptr)
            juce::FloatVectorOperations::copy(out, in + done, n);
        else
            juce::FloatVectorOperations::clear(out, n);
        channels[static_cast<size_t>(count++)] = out;
    }
    return count;
}

void StandalonePlayer::audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                                        float* const* outputChannelData, int numOutputChannels,
                                                        int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    callbacks.fetch_add(1, std::memory_order_relaxed);
    // Notes are placed by their arrival before this moment, a callback's length late.
    const double now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    auto* followed = followedClient.load();
    const LoopAudio* loop = loopExchange.acquire();
    const auto currentSource = static_cast<Source>(source.load());
    const bool inputLive = currentSource == Source::input && !inputIsMuted.load() && numInputChannels > 0;
    // Over a file loop, the live input is the sidechain (never heard, so the guard does not apply).
    const bool sidechainLive = currentSource == Source::file && sidechainChannels > 0 && numInputChannels > 0;

    // Devices may deliver more than they announced: such a callback is played in
    // blocks of the announced size.
    for (int done = 0; done < numSamples && blockCapacity > 0;)
    {
        const int n = juce::jmin(blockCapacity, numSamples - done);
        beginBlock(followed, done);
        fillSource(currentSource, loop, inputLive, inputChannelData, numInputChannels, done, n);

        std::array<float*, 4> channels{work.getWritePointer(0), work.getWritePointer(1)};
        const int count =
            sidechainLive ? addSidechain(channels, inputChannelData, numInputChannels, done, n) : processorChannels;
        juce::AudioBuffer<float> block(channels.data(), count, n);
        midi.clear();
        midiQueue.popInto(midi, now - (numSamples - done - n) / blockRate, n, blockRate, kMaxMidiMessagesPerBlock);
        processor->processBlock(block, midi);
        transport.endBlock(n);

        for (int channel = 0; channel < numOutputChannels; ++channel)
        {
            float* out = outputChannelData[channel];
            if (out == nullptr)
                continue;
            if (channel < processorChannels)
                juce::FloatVectorOperations::copy(out + done, work.getReadPointer(channel), n);
            else
                juce::FloatVectorOperations::clear(out + done, n);
        }
        done += n;
    }
    if (blockCapacity <= 0)
        for (int channel = 0; channel < numOutputChannels; ++channel)
            if (outputChannelData[channel] != nullptr)
                juce::FloatVectorOperations::clear(outputChannelData[channel], numSamples);

    loopExchange.release();
}
} // namespace morlane
