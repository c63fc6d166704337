/*
 * Reads an audio file into a two-channel Recording at the file's own rate, and converts such a
 * Recording to a device's rate. load() runs through a chain of checks, each failure returning a
 * message that starts with the quoted file name, and fills the caller's Recording only once the
 * whole file has been read. prepareForDevice() leaves the Recording unchanged, so another device
 * rate needs no second read.
 */
#include "standalone/audio_file_loader.h"

#include "standalone/sample_rate_converter.h"

namespace morlane
{
AudioFileLoader::AudioFileLoader()
{
    formats.registerBasicFormats();
}

juce::String AudioFileLoader::wildcard() const
{
    return formats.getWildcardForAllFormats();
}

bool AudioFileLoader::isAudioFile(const juce::File& file) const
{
    return formats.findFormatForFileExtension(file.getFileExtension()) != nullptr;
}

juce::Result AudioFileLoader::load(const juce::File& file, Recording& recording) const
{
    const auto name = "\"" + file.getFileName() + "\"";
    if (!file.existsAsFile())
        return juce::Result::fail(name + " not found");

    auto* format = formats.findFormatForFileExtension(file.getFileExtension());
    if (format == nullptr)
        return juce::Result::fail(name + " is not a WAV, AIFF, FLAC, Ogg Vorbis or MP3 file");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        return juce::Result::fail(name + " cannot be read");
    // The reader takes over the stream; true has the stream deleted as well when no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader(format->createReaderFor(stream.release(), true));
    if (reader == nullptr)
        return juce::Result::fail(name + " cannot be read as " + format->getFormatName());

    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    // The negated form also refuses NaN, and the division by the rate below relies on this check.
    if (!(rate >= 8000.0 && rate <= 384000.0))
        return juce::Result::fail(name + " has an unsupported sample rate");
    if (reader->numChannels < 1 || length <= 0)
        return juce::Result::fail(name + " holds no audio");
    // Has to precede the cast to int: at most 600 s at 384000 Hz, which is 230400000 frames, gets
    // through and fits.
    if (static_cast<double>(length) / rate > kMaxSeconds)
        return juce::Result::fail(name + " is longer than " + juce::String(static_cast<int>(kMaxSeconds / 60.0)) +
                                  " minutes");

    const int frames = static_cast<int>(length);
    juce::AudioBuffer<float> samples(2, frames);
    samples.clear();
    const bool stereo = reader->numChannels >= 2;
    if (!reader->read(&samples, 0, frames, 0, true, stereo))
        return juce::Result::fail(name + " cannot be read to its end");
    // A Recording has two channels, so a mono file's channel serves as both left and right.
    if (!stereo)
        samples.copyFrom(1, 0, samples, 0, 0, frames);

    recording.samples = std::move(samples);
    recording.sampleRate = rate;
    return juce::Result::ok();
}

std::unique_ptr<LoopAudio> AudioFileLoader::prepareForDevice(const Recording& recording, double deviceRate)
{
    auto audio = std::make_unique<LoopAudio>();
    audio->samples = SampleRateConverter::convert(recording.samples, recording.sampleRate, deviceRate);
    audio->sampleRate = deviceRate;
    return audio;
}
} // namespace morlane
