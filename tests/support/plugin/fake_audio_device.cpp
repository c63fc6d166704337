/*
 * Feeds a 440 Hz tone to an audio callback and keeps the peak of what comes back. start installs
 * the callback; renderOne then runs single blocks, called either by renderBlocks or by the
 * device's own thread. That thread and the test share the callback, the running flag, the peak and
 * the block count through atomics.
 */
#include "support/plugin/fake_audio_device.h"

#include <chrono>
#include <cmath>

namespace testing_support
{
namespace
{
std::atomic<FakeAudioDevice*> latest{nullptr};
}

FakeAudioDevice::FakeAudioDevice(const FakeDeviceSettings& s)
    : juce::AudioIODevice("Test device", "Test"), settings(s), inputBuffer(2, s.blockSize), outputBuffer(2, s.blockSize)
{
    latest.store(this);
}

FakeAudioDevice::~FakeAudioDevice()
{
    stop();
    FakeAudioDevice* self = this;
    // Clears latest only if it still points here; when a newer device has been constructed since,
    // that one stays current.
    latest.compare_exchange_strong(self, nullptr);
}

FakeAudioDevice* FakeAudioDevice::current()
{
    return latest.load();
}

juce::String FakeAudioDevice::open(const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                                   double, int)
{
    inputs = inputChannels;
    // Clears bits 2 to 63, as the buffers have two channels.
    inputs.setRange(2, 62, false);
    outputs = outputChannels;
    outputs.setRange(2, 62, false);
    opened = true;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start(juce::AudioIODeviceCallback* newCallback)
{
    stop();
    if (newCallback == nullptr)
        return;
    // The callback is prepared before it is published, so renderOne cannot hand it a block too
    // early.
    newCallback->audioDeviceAboutToStart(this);
    callback.store(newCallback);
    if (settings.runsInRealTime)
    {
        running.store(true);
        thread = std::thread(
            [this]
            {
                const auto period = std::chrono::duration<double>(settings.blockSize / settings.sampleRate);
                auto next = std::chrono::steady_clock::now();
                while (running.load())
                {
                    renderOne();
                    // Steps from the planned time, not from the present one, so late wake-ups do
                    // not add up. With 480 samples at 48000 Hz a block is due every 10 ms.
                    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                    std::this_thread::sleep_until(next);
                }
            });
    }
}

void FakeAudioDevice::stop()
{
    // The thread is joined first, so its last block is over before audioDeviceStopped is called.
    // The exchange leaves nullptr behind, which keeps a repeated stop from notifying the callback
    // twice.
    running.store(false);
    if (thread.joinable())
        thread.join();
    if (auto* old = callback.exchange(nullptr))
        old->audioDeviceStopped();
}

void FakeAudioDevice::renderBlocks(int count)
{
    for (int i = 0; i < count; ++i)
        renderOne();
}

void FakeAudioDevice::renderOne()
{
    auto* target = callback.load();
    if (target == nullptr)
        return;
    const int n = settings.blockSize;
    for (int i = 0; i < n; ++i)
    {
        const auto value = settings.inputLevel * static_cast<float>(std::sin(phase));
        phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / settings.sampleRate;
        inputBuffer.setSample(0, i, value);
        inputBuffer.setSample(1, i, value);
    }
    const int numIn = inputs.countNumberOfSetBits();
    const int numOut = outputs.countNumberOfSetBits();
    target->audioDeviceIOCallbackWithContext(inputBuffer.getArrayOfReadPointers(), numIn,
                                             outputBuffer.getArrayOfWritePointers(), numOut, n, {});
    // Stored before the count goes up, so a thread that sees the new count does not read an older
    // block's peak.
    outputPeak.store(numOut > 0 ? outputBuffer.getMagnitude(0, n) : 0.0f);
    blocks.fetch_add(1);
}

FakeAudioDeviceType::FakeAudioDeviceType(const FakeDeviceSettings& s) : juce::AudioIODeviceType("Test"), settings(s) {}

juce::StringArray FakeAudioDeviceType::getDeviceNames(bool) const
{
    if (!settings.present)
        return {};
    return {"Test device"};
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice(const juce::String&, const juce::String&)
{
    if (!settings.present)
        return nullptr;
    return new FakeAudioDevice(settings);
}
} // namespace testing_support
