#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morlane
{
// How a WAV file says its samples are stored, read from its "fmt " chunk: the
// format tag (for WAVE_FORMAT_EXTENSIBLE, the sub-format's) and the sample size.
struct WavEncoding
{
    int formatTag = 0;
    int bitsPerSample = 0;

    // The encoding read from a RIFF, RF64 or BW64 "WAVE" file, or nothing when
    // the file is not one or its format chunk is missing or cut short.
    static std::optional<WavEncoding> read(const juce::File& file);

    // Whether the framework's WAV reader takes it: 8-, 16-, 24- or 32-bit
    // integer PCM and 32-bit float.
    bool isReadable() const;

    // The encoding in words: "64-bit float", "µ-law", "A-law", "IMA ADPCM",
    // "12-bit integer PCM", or the tag in hexadecimal for one without a name.
    juce::String describe() const;
};
} // namespace morlane
