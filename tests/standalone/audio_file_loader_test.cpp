/*
 * Writes short test recordings to a temporary folder and reads them back through the audio file
 * loader. One test takes a tone through four formats in mono and stereo and compares levels, since
 * lossy coding rules out comparing samples; the other checks that unusable files are refused with
 * a message naming the file and the problem. Each test makes its own folder and removes it at the
 * end.
 */
#include "standalone/audio_file_loader.h"

#include "support/engine/temporary_home.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using morlane::AudioFileLoader;

// Writes a tone (left) and half of it (right, when stereo) with the format.
juce::File writeTone(juce::AudioFormat& format, const juce::File& file, double rate, int channels, int length)
{
    // A length of 0 is allowed and leaves a file with a header but no audio, which the refusal
    // test relies on.
    juce::AudioBuffer<float> buffer(channels, length);
    for (int i = 0; i < length; ++i)
    {
        const auto value =
            0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 441.0 * i / rate));
        buffer.setSample(0, i, value);
        if (channels > 1)
            buffer.setSample(1, i, 0.5f * value);
    }
    // JUCE's output stream appends to an existing file, and the format test writes mono and then
    // stereo under one name. Without this the second recording would land behind the first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    const int quality = format.getQualityOptions().isEmpty() ? 0 : format.getQualityOptions().size() - 1;
    // Once created, the writer owns the stream. It is destroyed when the function returns, which
    // completes the file, so read the file only after that.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.release(), rate, static_cast<unsigned int>(channels),
                               format.getPossibleBitDepths().getLast(), {}, quality));
    EXPECT_NE(writer, nullptr) << file.getFileName();
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer(buffer, 0, length);
    return file;
}

struct FormatCase
{
    // Makes the struct move-only, which is why the test loops over the cases by reference.
    std::unique_ptr<juce::AudioFormat> format;
    const char* name;
    float tolerance;
};

TEST(AudioFileLoader, ReadsEveryOfferedFormatMonoOnBothChannels)
{
    const auto folder = testing_support::makeUniqueFolder("pulsane_loader");
    FormatCase formats[] = {{std::make_unique<juce::WavAudioFormat>(), "loop.wav", 1.0e-6f},
                            {std::make_unique<juce::AiffAudioFormat>(), "loop.aiff", 1.0e-4f},
                            {std::make_unique<juce::FlacAudioFormat>(), "loop.flac", 1.0e-4f},
                            {std::make_unique<juce::OggVorbisAudioFormat>(), "loop.ogg", 0.02f}};
    const AudioFileLoader loader;
    for (auto& c : formats)
    {
        for (int channels : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channel(s)");
            const auto file = writeTone(*c.format, folder.getChildFile(c.name), 44100.0, channels, 22050);
            EXPECT_TRUE(loader.isAudioFile(file));
            AudioFileLoader::Recording recording;
            const auto result = loader.load(file, recording);
            ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ(recording.sampleRate, 44100.0);
            // Two channels are required for a mono file too. Asserted because channel 1 is read
            // below.
            ASSERT_EQ(recording.samples.getNumChannels(), 2);
            EXPECT_NEAR(recording.samples.getNumSamples(), 22050, 2048); // Ogg pads to its blocks
            // Mono is copied to the right at full level, while a stereo file keeps the half level
            // written there.
            const float rightShare = channels == 1 ? 1.0f : 0.5f;
            // At 44100 Hz the 441 Hz tone has a period of 100 samples, so the window holds exactly
            // 100 periods and the level is 0.5 / sqrt(2), about 0.3536. Starting at sample 1000
            // skips any disturbance at the start of the file.
            const float left = recording.samples.getRMSLevel(0, 1000, 10000);
            EXPECT_NEAR(left, 0.5f * 0.7071f, c.tolerance * 10.0f + 1.0e-4f);
            EXPECT_NEAR(recording.samples.getRMSLevel(1, 1000, 10000), rightShare * left,
                        c.tolerance * 10.0f + 1.0e-4f);
        }
    }
    folder.deleteRecursively();
}

TEST(AudioFileLoader, RefusesWhatItCannotPlayNamingTheFile)
{
    const auto folder = testing_support::makeUniqueFolder("pulsane_loader");
    const AudioFileLoader loader;
    folder.getChildFile("notes.txt").replaceWithText("not audio");
    // Has an audio file's extension but no valid content, so it must get a different message from
    // the text file.
    folder.getChildFile("broken.wav").replaceWithText("RIFF nonsense");
    juce::WavAudioFormat wav;
    writeTone(wav, folder.getChildFile("empty.wav"), 48000.0, 1, 0);

    const std::pair<const char*, const char*> cases[] = {
        {"missing.wav", "not found"},
        {"notes.txt", "is not a WAV, AIFF, FLAC, Ogg Vorbis or MP3 file"},
        {"broken.wav", "cannot be read"},
        {"empty.wav", "holds no audio"},
    };
    for (const auto& [name, problem] : cases)
    {
        AudioFileLoader::Recording recording;
        const auto result = loader.load(folder.getChildFile(name), recording);
        EXPECT_TRUE(result.failed()) << name;
        EXPECT_TRUE(result.getErrorMessage().contains(name)) << result.getErrorMessage();
        EXPECT_TRUE(result.getErrorMessage().contains(problem)) << result.getErrorMessage();
    }
    EXPECT_FALSE(loader.isAudioFile(folder.getChildFile("notes.txt")));
    folder.deleteRecursively();
}
} // namespace
