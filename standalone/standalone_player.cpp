#include "standalone/standalone_player.h"

#include "engine/number_text.h"
#include "standalone/standalone_settings.h"

namespace morlane
{
namespace
{
const juce::String kInputSource{"input"};
const juce::String kFileSource{"file"};
} // namespace

StandalonePlayer::StandalonePlayer(std::unique_ptr<juce::AudioProcessor> processorToPlay,
                                   juce::PropertySet& settingsToUse)
    : settings(settingsToUse), processor(std::move(processorToPlay))
{
    jassert(processor != nullptr);
    processor->setPlayHead(&transport);
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    restoreSettings();
    deviceManager.addChangeListener(this);
    startTimer(500);
}

StandalonePlayer::~StandalonePlayer()
{
    stopTimer();
    deviceManager.removeChangeListener(this);
    if (auto xml = deviceManager.createStateXml())
        settings.setValue(StandaloneSettings::audioSetupKey, xml.get());
    deviceManager.removeAudioCallback(this);
    deviceManager.closeAudioDevice();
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
    const auto saved = settings.getXmlValue(StandaloneSettings::audioSetupKey);
    // Without any device this leaves none open, which the window reports.
    deviceManager.initialise(2, 2, saved.get(), true);
    sendChangeMessage();
}

juce::String StandalonePlayer::describeDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
        return "no audio device";
    const auto rate = device->getCurrentSampleRate();
    return device->getName() + ", " + juce::String(rate / 1000.0, rate == std::floor(rate / 1000.0) * 1000.0 ? 0 : 1) +
           " kHz";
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
    // The device changed (opened, closed, another one chosen).
    if (auto xml = deviceManager.createStateXml())
        settings.setValue(StandaloneSettings::audioSetupKey, xml.get());
    sendChangeMessage();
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
}

void StandalonePlayer::audioDeviceAboutToStart(juce::AudioIODevice* device)
{
    const double rate = device->getCurrentSampleRate();
    blockCapacity = juce::jmax(1, device->getCurrentBufferSizeSamples());
    const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
    processorChannels = outputs == 1 ? 1 : 2;

    const auto set = processorChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    processor->setBusesLayout(layout);
    processor->setRateAndBufferSizeDetails(rate, blockCapacity);
    processor->prepareToPlay(rate, blockCapacity);

    work.setSize(2, blockCapacity);
    work.clear();
    midi.ensureSize(256);
    transport.prepare(rate);
    deviceRate.store(rate);
    // No block runs now: the loop can be made ready for this rate before the first one.
    prepareLoopForDevice(false);
}

void StandalonePlayer::audioDeviceStopped()
{
    processor->releaseResources();
}

void StandalonePlayer::audioDeviceIOCallbackWithContext(const float* const* inputChannelData, int numInputChannels,
                                                        float* const* outputChannelData, int numOutputChannels,
                                                        int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    const LoopAudio* loop = loopExchange.acquire();
    const auto currentSource = static_cast<Source>(source.load());
    const bool inputLive = currentSource == Source::input && !inputIsMuted.load() && numInputChannels > 0;

    // Devices may deliver more than they announced: such a callback is played in
    // blocks of the announced size.
    for (int done = 0; done < numSamples && blockCapacity > 0;)
    {
        const int n = juce::jmin(blockCapacity, numSamples - done);
        float* left = work.getWritePointer(0);
        float* right = work.getWritePointer(1);

        transport.beginBlock();
        if (currentSource == Source::file)
        {
            looper.render(loop, transport, left, right, n);
        }
        else
        {
            looper.idle();
            if (inputLive && inputChannelData[0] != nullptr)
            {
                const float* inLeft = inputChannelData[0] + done;
                const float* inRight =
                    numInputChannels > 1 && inputChannelData[1] != nullptr ? inputChannelData[1] + done : inLeft;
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

        juce::AudioBuffer<float> block(work.getArrayOfWritePointers(), processorChannels, n);
        midi.clear();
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
