#include "audio_input.h"

#include "wav_encoding.h"

namespace morlane
{
namespace
{
juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

juce::Result openAudioInput(juce::AudioFormatManager& formats, const juce::File& file, const juce::String& what,
                            std::unique_ptr<juce::AudioFormatReader>& reader)
{
    reader.reset();
    if (file.isDirectory())
        return juce::Result::fail(what + " " + quoted(file) + " is a folder, not an audio file");
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read " + what + " " + quoted(file) + ": no such file");
    {
        juce::FileInputStream probe(file);
        if (probe.failedToOpen())
            return juce::Result::fail("cannot read " + what + " " + quoted(file) + ": " +
                                      probe.getStatus().getErrorMessage());
    }

    reader.reset(formats.createReaderFor(file));
    if (reader == nullptr)
    {
        // A WAV file says how its samples are stored; name what cannot be read.
        if (const auto encoding = WavEncoding::read(file); encoding.has_value() && !encoding->isReadable())
            return juce::Result::fail(what + " " + quoted(file) +
                                      ": unsupported WAV encoding: " + encoding->describe() +
                                      " (WAV input may be 8-, 16-, 24- or 32-bit integer PCM or 32-bit float)");
        return juce::Result::fail(what + " " + quoted(file) + " is not an audio file this tool reads (" +
                                  formats.getWildcardForAllFormats() + ")");
    }
    const auto channels = static_cast<int>(reader->numChannels);
    if (channels != 1 && channels != 2)
        return juce::Result::fail(what + " " + quoted(file) + " has " + juce::String(channels) +
                                  " channels; only mono and stereo files are supported");
    if (!(reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
        return juce::Result::fail(what + " " + quoted(file) + " has an unsupported sample rate (" +
                                  juce::String(reader->sampleRate) + " Hz)");
    if (reader->lengthInSamples <= 0)
        return juce::Result::fail(what + " " + quoted(file) + " holds no audio");
    return juce::Result::ok();
}
} // namespace morlane
