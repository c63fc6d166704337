#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <thread>

// An audio device for tests, offered to a juce::AudioDeviceManager as its only
// device type: two inputs and two outputs at a fixed rate and block size.
// Blocks run either on the test's own thread (renderBlocks) or, once started
// with runsInRealTime, on a thread of its own at the pace a sound card keeps.
// The input carries a steady tone.
namespace testing_support
{
struct FakeDeviceSettings
{
    double sampleRate = 48000.0;
    int blockSize = 480;
    bool runsInRealTime = false;
    float inputLevel = 0.5f;
    // False: the device type lists no device at all, as on a machine without a sound card.
    bool present = true;
};

class FakeAudioDevice final : public juce::AudioIODevice
{
public:
    explicit FakeAudioDevice(const FakeDeviceSettings& settings);
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return {"Left", "Right"}; }
    juce::StringArray getInputChannelNames() override { return {"Left", "Right"}; }
    juce::Array<double> getAvailableSampleRates() override { return {settings.sampleRate}; }
    juce::Array<int> getAvailableBufferSizes() override { return {settings.blockSize}; }
    int getDefaultBufferSize() override { return settings.blockSize; }
    juce::String open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                      int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback.load() != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return settings.blockSize; }
    double getCurrentSampleRate() override { return settings.sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // Runs blocks on the calling thread (not in real time mode); the output of the last one is kept.
    void renderBlocks(int count);
    float lastOutputPeak() const { return outputPeak.load(); }
    juce::int64 blocksRendered() const { return blocks.load(); }

    // The device the manager opened last, if it is one of these.
    static FakeAudioDevice* current();

private:
    void renderOne();

    FakeDeviceSettings settings;
    bool opened = false;
    juce::BigInteger inputs, outputs;
    std::atomic<juce::AudioIODeviceCallback*> callback{nullptr};
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    double phase = 0.0;
    std::atomic<float> outputPeak{0.0f};
    std::atomic<juce::int64> blocks{0};
    std::atomic<bool> running{false};
    std::thread thread;
};

class FakeAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    explicit FakeAudioDeviceType(const FakeDeviceSettings& settings = {});

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override;
    int getDefaultDeviceIndex(bool) const override { return settings.present ? 0 : -1; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String& outputDeviceName,
                                      const juce::String& inputDeviceName) override;

private:
    FakeDeviceSettings settings;
};
} // namespace testing_support
