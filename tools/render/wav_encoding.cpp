/*
 * Finds out how a WAV file stores its samples by walking its chunks up to the format chunk,
 * without touching the audio. `read` settles the format tag, replacing the extensible tag by the
 * one inside it, so isReadable and describe deal with the final tag only.
 */
#include "wav_encoding.h"

#include <cstring>

namespace morlane
{
namespace
{
constexpr int kPcm = 0x0001;
constexpr int kFloat = 0x0003;
constexpr int kExtensible = 0xfffe;

bool isTag(const char* bytes, const char* tag)
{
    return std::memcmp(bytes, tag, 4) == 0;
}
} // namespace

std::optional<WavEncoding> WavEncoding::read(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;

    char header[12] = {};
    if (in.read(header, 12) != 12 || !(isTag(header, "RIFF") || isTag(header, "RF64") || isTag(header, "BW64")) ||
        !isTag(header + 8, "WAVE"))
        return std::nullopt;

    // The chunks in order until the format chunk; a damaged size ends the search.
    for (int chunk = 0; chunk < 64 && !in.isExhausted(); ++chunk)
    {
        char id[4] = {};
        if (in.read(id, 4) != 4)
            return std::nullopt;
        const auto size = static_cast<juce::uint32>(in.readInt());
        const auto start = in.getPosition();
        if (!isTag(id, "fmt "))
        {
            // Chunks are padded to an even length, so a size of 5 moves on by 6. The position is
            // 64-bit and the sum cannot wrap. A size of all ones is the RF64 mark for a length
            // kept elsewhere, so it cannot be used to skip.
            if (size == 0xffffffffu || !in.setPosition(start + size + (size & 1)))
                return std::nullopt;
            continue;
        }
        if (size < 16)
            return std::nullopt;

        WavEncoding encoding;
        encoding.formatTag = static_cast<juce::uint16>(in.readShort());
        in.skipNextBytes(12); // channels, sample rate, bytes per second, block alignment
        encoding.bitsPerSample = static_cast<juce::uint16>(in.readShort());
        if (encoding.formatTag == kExtensible)
        {
            // cbSize, valid bits, channel mask, then the sub-format GUID, whose
            // first field is the format tag the file really uses.
            if (size < 40)
                return std::nullopt;
            // The 16 bytes read so far plus these 8 lead to the GUID at offset 24; with its 16
            // bytes the chunk needs the 40 checked above.
            in.skipNextBytes(8);
            encoding.formatTag = static_cast<int>(static_cast<juce::uint32>(in.readInt()) & 0xffffu);
        }
        return encoding;
    }
    return std::nullopt;
}

bool WavEncoding::isReadable() const
{
    if (formatTag == kPcm)
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    return formatTag == kFloat && bitsPerSample == 32;
}

juce::String WavEncoding::describe() const
{
    switch (formatTag)
    {
    case kPcm:
        return juce::String(bitsPerSample) + "-bit integer PCM";
    case kFloat:
        return juce::String(bitsPerSample) + "-bit float";
    case 0x0002:
        return "Microsoft ADPCM";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return juce::String::fromUTF8("\xc2\xb5-law");
    case 0x0011:
        return "IMA ADPCM";
    case 0x0031:
        return "GSM 6.10";
    case 0x0050:
        return "MPEG audio";
    case 0x0055:
        return "MP3";
    default:
        // Padded to four digits, so tag 0x92 reads "0x0092".
        return "format tag 0x" + juce::String::toHexString(formatTag).paddedLeft('0', 4);
    }
}
} // namespace morlane
