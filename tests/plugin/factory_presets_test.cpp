/*
 * Loads each factory preset into its own processor and checks that it loads without an
 * incompatibility alert. The preset named Default must restore the state of a fresh processor; the
 * others must differ from one another and audibly change a test tone in all eight patterns. For
 * playback, a transport on the helper's stack supplies a position that the helper advances by one
 * block after each callback. Where no preset folder is defined at build time, the file list is
 * empty and the test is skipped.
 */
#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Processor = MorlaneTemplateAudioProcessor;

// A transport that plays at 120 BPM from the start, one block after another.
struct PlayingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(120.0);
        info.setTimeInSamples(samples);
        // 120 BPM is two quarter notes a second, so 24000 samples at 48 kHz give position 1.0. The
        // position must agree with the sample count and tempo set above.
        info.setPpqPosition(static_cast<double>(samples) / sampleRate * 2.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{});
        return info;
    }

    juce::int64 samples = 0;
    double sampleRate = 48000.0;
};

void expectEveryPatternPlays(Processor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    PlayingTransport transport;
    processor.setPlayHead(&transport);
    processor.setPlayConfigDetails(2, 2, sampleRate, blockSize);
    // Pattern numbers are one-based here. Each pattern is selected before the processor is
    // prepared again and the transport rewound, so each starts from position zero.
    for (int pattern = 1; pattern <= 8; ++pattern)
    {
        SCOPED_TRACE(pattern);
        testing_support::setParameter(processor, morlane::kParameter_PatternNumber, float(pattern));
        processor.prepareToPlay(sampleRate, blockSize);
        transport.samples = 0;

        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        double energy = 0.0, difference = 0.0;
        // 4 s at 48 kHz is 192000 samples, exactly 375 blocks of 512.
        const int blocks = int(4.0 * sampleRate / blockSize); // two bars at 120 BPM
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample(ch, i, 0.5f * std::sin(0.05f * float(b * blockSize + i)));
            // The callback overwrites the buffer in place, so the dry signal has to be copied
            // first for the comparison.
            juce::AudioBuffer<float> input(buffer);
            processor.processBlock(buffer, midi);
            transport.samples += blockSize;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const double out = buffer.getSample(ch, i);
                    energy += out * out;
                    difference += std::abs(out - double(input.getSample(ch, i)));
                    ASSERT_TRUE(std::isfinite(out));
                }
        }
        const double samples = double(blocks) * blockSize * 2;
        // RMS over both channels; the untouched tone would give about 0.35, so 0.01 only rules out
        // near silence.
        EXPECT_GT(std::sqrt(energy / samples), 0.01) << "silent";
        EXPECT_GT(difference / samples, 0.01) << "plays its input unchanged";
    }
    // The transport dies with this function while the processor lives on, so its pointer must be
    // taken back.
    processor.setPlayHead(nullptr);
}

juce::Array<juce::File> factoryPresets()
{
#ifdef PULSANE_FACTORY_PRESET_DIR
    auto files = juce::File(PULSANE_FACTORY_PRESET_DIR).findChildFiles(juce::File::findFiles, false, "*.ml");
    files.sort();
    return files;
#else
    return {};
#endif
}

TEST(FactoryPresets, EveryPresetIsCompatibleAndEveryPatternPlays)
{
    const auto presets = factoryPresets();
    if (presets.isEmpty())
        GTEST_SKIP() << "the factory presets are generated only in trees that build the tools";
    ASSERT_GE(presets.size(), 13); // "Default" and at least twelve more

    std::vector<std::vector<juce::uint32>> patternsSeen;
    bool sawDefault = false;
    for (const auto& file : presets)
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        Processor processor;
        int alerts = 0;
        processor.presetManager.onIncompatiblePreset = [&](const juce::String&) { ++alerts; };
        testing_support::mark(processor);
        processor.presetManager.loadPreset(file);
        EXPECT_EQ(alerts, 0);
        EXPECT_EQ(processor.presetManager.presetPath, file.getFullPathName());

        if (file.getFileName() == "Default.ml")
        {
            sawDefault = true;
            Processor fresh;
            auto expected = testing_support::capture(fresh);
            expected.presetPath = file.getFullPathName();
            auto actual = testing_support::capture(processor);
            // Shortened to 2056 words: 8 leading ones, then 256 for each of eight patterns. The
            // loop below compares the first 128 of each pattern's 256.
            actual.bits.resize(8 + 8 * 256); // the reserve slots are not in presets
            EXPECT_EQ(actual.parameters, expected.parameters);
            for (int p = 0; p < 8; ++p)
                for (int i = 0; i < 4 * 32; ++i)
                    ASSERT_EQ(actual.bits[size_t(8 + p * 256 + i)], expected.bits[size_t(8 + p * 256 + i)]);
            // Default takes no part in the uniqueness and playback checks, so the other presets
            // are compared only among themselves.
            continue;
        }

        // No two presets share a pattern set.
        const auto bits = testing_support::capture(processor).bits;
        for (const auto& seen : patternsSeen)
            EXPECT_NE(seen, bits);
        patternsSeen.push_back(bits);

        // Every pattern slot, played with the transport running, changes the audio.
        expectEveryPatternPlays(processor);
    }
    EXPECT_TRUE(sawDefault);
}
} // namespace
