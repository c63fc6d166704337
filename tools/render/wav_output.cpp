#include "wav_output.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace morlane
{
namespace
{
juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

bool tagAt(const juce::uint8* bytes, int offset, const char* tag)
{
    return std::memcmp(bytes + offset, tag, 4) == 0;
}

void putTag(juce::uint8* bytes, int offset, const char* tag)
{
    std::memcpy(bytes + offset, tag, 4);
}

void put32(juce::uint8* bytes, int offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<juce::uint8>((value >> (8 * i)) & 0xff);
}

juce::uint32 get32(const juce::uint8* bytes, int offset)
{
    return juce::ByteOrder::littleEndianInt(bytes + offset);
}
} // namespace

WavOutput::WavOutput(const juce::File& targetFile, bool replace, double rate, int channels, int bitsPerSample)
    : target(targetFile), file(targetFile, replace), sampleRate(rate), numChannels(channels), bits(bitsPerSample)
{
}

WavOutput::~WavOutput() = default;

juce::Result WavOutput::open()
{
    auto stream = std::make_unique<juce::FileOutputStream>(file.getTemporaryFile());
    if (stream->failedToOpen())
        return juce::Result::fail("cannot write output " + quoted(target) + ": " +
                                  stream->getStatus().getErrorMessage());
    juce::WavAudioFormat wav;
    writer.reset(wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(numChannels), bits, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("cannot write a " + juce::String(bits) + "-bit WAV file at " +
                                  juce::String(sampleRate) + " Hz");
    stream.release();

    if (bits < 32)
    {
        quantiser = std::make_unique<PcmQuantiser>(bits);
        integers.assign(static_cast<size_t>(numChannels), {});
    }
    return juce::Result::ok();
}

juce::Result WavOutput::write(const juce::AudioBuffer<float>& block, int count)
{
    bool written = false;
    if (quantiser == nullptr)
    {
        written = writer->writeFromAudioSampleBuffer(block, 0, count);
    }
    else
    {
        // The writer takes a list of channels that ends with an empty entry.
        std::array<const int*, 3> channels{};
        for (int c = 0; c < numChannels && c < 2; ++c)
        {
            auto& samples = integers[static_cast<size_t>(c)];
            samples.resize(static_cast<size_t>(count));
            quantiser->quantise(block.getReadPointer(c), samples.data(), count);
            channels[static_cast<size_t>(c)] = samples.data();
        }
        written = writer->write(channels.data(), count);
    }
    if (!written)
        return juce::Result::fail("cannot write output " + quoted(target) + ": " + juce::String(std::strerror(errno)));
    return juce::Result::ok();
}

juce::Result WavOutput::finish()
{
    if (!writer->flush())
        return juce::Result::fail("cannot write output " + quoted(target) + ": " + juce::String(std::strerror(errno)));
    writer.reset();
    if (bits == 32)
        if (auto result = completeFloatHeader(file.getTemporaryFile()); result.failed())
            return juce::Result::fail("cannot write output " + quoted(target) + ": " + result.getErrorMessage());
    return file.commit();
}

juce::Result WavOutput::completeFloatHeader(const juce::File& wavFile)
{
    // The framework's float WAV of up to 4 GB begins: "RIFF", size, "WAVE", a
    // "JUNK" chunk of 52 bytes it keeps for a larger header, a "fmt " chunk of
    // 16 bytes with format 3 (IEEE float), then "data" at byte 96. The same 96
    // bytes take "RIFF", size, "WAVE", "JUNK" of 38, "fmt " of 18 (the 16 and
    // a zero-size extension) and "fact" with the sample frames; the audio
    // stays where it is.
    constexpr int kHeader = 96;
    juce::uint8 bytes[kHeader + 8] = {};
    {
        juce::FileInputStream in(wavFile);
        if (!in.openedOk() || in.read(bytes, kHeader + 8) != kHeader + 8)
            return juce::Result::fail("the file is too short to be a WAV file");
    }
    const bool framework = tagAt(bytes, 0, "RIFF") && tagAt(bytes, 8, "WAVE") && tagAt(bytes, 12, "JUNK") &&
                           get32(bytes, 16) == 52 && tagAt(bytes, 72, "fmt ") && get32(bytes, 76) == 16 &&
                           bytes[80] == 3 && bytes[81] == 0 && tagAt(bytes, kHeader, "data");
    if (!framework)
        return juce::Result::ok(); // larger files already carry the extensible format chunk

    const auto blockAlign = static_cast<juce::uint32>(bytes[92] | (bytes[93] << 8));
    const auto frames = blockAlign > 0 ? get32(bytes, kHeader + 4) / blockAlign : 0u;

    juce::uint8 header[kHeader] = {};
    std::memcpy(header, bytes, 12);
    putTag(header, 12, "JUNK");
    put32(header, 16, 38);
    putTag(header, 58, "fmt ");
    put32(header, 62, 18);
    std::memcpy(header + 66, bytes + 80, 16); // the format fields as the framework wrote them
    // header[82..83]: the extension's size, 0
    putTag(header, 84, "fact");
    put32(header, 88, 4);
    put32(header, 92, frames);

    juce::FileOutputStream out(wavFile);
    if (out.failedToOpen() || !out.setPosition(0) || !out.write(header, kHeader))
        return juce::Result::fail(out.getStatus().getErrorMessage());
    out.flush();
    return out.getStatus().wasOk() ? juce::Result::ok() : juce::Result::fail(out.getStatus().getErrorMessage());
}
} // namespace morlane
