/*
 * Makes, writes, reads back and compares audio for the tests. writeAudio uses the formats JUCE can
 * write and, for MP3, first calls itself for a WAV that an external encoder then converts.
 * writeWavWithEncoding lays out the bytes of a WAV by hand, which is enough for silence.
 */
#include "audio_files.h"

#include "child_process.h"

#include <cmath>
#include <cstring>

namespace formats
{
juce::AudioBuffer<float> makeSignal(int channels, int length, double sampleRate, int seed)
{
    juce::AudioBuffer<float> buffer(channels, length);
    // One generator runs through the channels in turn, so the noise of the second channel depends
    // on the length as well as on the seed.
    juce::Random random(seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double swell = 0.6 + 0.4 * std::sin(juce::MathConstants<double>::twoPi * 0.7 * t);
            const double tone = std::sin(juce::MathConstants<double>::twoPi * (220.0 + 110.0 * c) * t);
            // swell stays between 0.2 and 1.0 and the sum within 0.6 (0.5 of tone, 0.1 of noise),
            // so integer formats do not clip.
            buffer.setSample(c, i, static_cast<float>(swell * (0.5 * tone + 0.2 * (random.nextFloat() - 0.5f))));
        }
    return buffer;
}

bool writeAudio(const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
{
    if (file.hasFileExtension(".mp3"))
    {
        const auto wav = file.withFileExtension(".mp3-source.wav");
        if (!writeAudio(wav, buffer, sampleRate, 16))
            return false;
        // An old file would let the existsAsFile check below pass without a new one.
        file.deleteFile();
        const auto lame = runProcess({"/usr/bin/lame", "--quiet", "-b", "192", wav.getFullPathName().toStdString(),
                                      file.getFullPathName().toStdString()});
        wav.deleteFile();
        return lame.exitCode == 0 && file.existsAsFile();
    }
    // FileOutputStream appends to an existing file, so the old one goes first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (stream->failedToOpen())
        return false;
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    auto* format = manager.findFormatForFileExtension(file.getFileExtension());
    if (format == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer(format->createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(buffer.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    // From here the writer owns the stream and deletes it; if no writer was made, the unique_ptr
    // still does.
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

bool writeWavWithEncoding(const juce::File& file, int formatTag, int bitsPerSample, int channels, int frames)
{
    const int blockAlign = channels * bitsPerSample / 8;
    juce::MemoryOutputStream out;
    const auto dataSize = static_cast<int>(frames * blockAlign);
    out.write("RIFF", 4);
    // Counts what follows this field: WAVE, the fmt header and body, the data header and the
    // samples. 100 frames of two 64-bit channels are 1600 bytes, so it is 1638.
    out.writeInt(4 + 8 + 18 + 8 + dataSize);
    out.write("WAVEfmt ", 8);
    out.writeInt(18);
    out.writeShort(static_cast<short>(formatTag));
    out.writeShort(static_cast<short>(channels));
    out.writeInt(48000);
    out.writeInt(48000 * blockAlign);
    out.writeShort(static_cast<short>(blockAlign));
    out.writeShort(static_cast<short>(bitsPerSample));
    out.writeShort(0);
    out.write("data", 4);
    out.writeInt(dataSize);
    // Silence is not zero in the logarithmic encodings: it is 0xff in µ-law and 0xd5 in A-law.
    out.writeRepeatedByte(formatTag == 7 ? 0xff : formatTag == 6 ? 0xd5 : 0, static_cast<size_t>(dataSize));
    return file.replaceWithData(out.getData(), out.getDataSize());
}

std::optional<LoadedAudio> readAudio(const juce::File& file)
{
    juce::AudioFormatManager manager;
    manager.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(manager.createReaderFor(file));
    if (reader == nullptr)
        return std::nullopt;
    LoadedAudio audio;
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = reader->bitsPerSample;
    audio.usesFloatingPointData = reader->usesFloatingPointData;
    audio.buffer.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true);
    return audio;
}

// Buffers of different shape give 0, the same answer as a difference in the first sample.
// Comparing bytes makes 0.0 and -0.0 differ and lets identical NaNs match.
juce::int64 firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp(a.getReadPointer(c, i), b.getReadPointer(c, i), sizeof(float)) != 0)
                return i;
    return -1;
}
} // namespace formats
