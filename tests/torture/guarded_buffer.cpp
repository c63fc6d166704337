/*
 * Lays all channels out in one allocation, each between two guard zones, and fills everything with
 * a sentinel. Each view puts the sentinel back over the block before it and remembers its own
 * size. guardsIntact relies on that size to tell block from surroundings, so it must run before
 * the next view.
 */
#include "guarded_buffer.h"

#include <algorithm>
#include <cstring>

namespace torture
{
namespace
{
// A value no processing produces by chance: a signalling NaN's bit pattern.
constexpr juce::uint32 sentinelBits = 0x7fa5a5a5u;

float sentinel()
{
    float value;
    std::memcpy(&value, &sentinelBits, sizeof value);
    return value;
}

bool isSentinel(float value)
{
    // Compares bits, because a NaN is unequal even to itself.
    juce::uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == sentinelBits;
}
} // namespace

GuardedBuffer::GuardedBuffer(int channelCount, int sampleCount)
    : maxChannels(channelCount), maxSamples(sampleCount),
      storage(static_cast<size_t>(channelCount) * static_cast<size_t>(sampleCount + 2 * guardSamples), sentinel()),
      channels(static_cast<size_t>(channelCount))
{
    // With 16384 samples the stride is 16896 floats, so channel 1 starts at index 17152, past its
    // own front guard.
    for (int c = 0; c < maxChannels; ++c)
        channels[static_cast<size_t>(c)] =
            storage.data() + static_cast<size_t>(c) * static_cast<size_t>(maxSamples + 2 * guardSamples) + guardSamples;
    buffer.setDataToReferTo(channels.data(), maxChannels, maxSamples);
}

juce::AudioBuffer<float>& GuardedBuffer::view(int numChannels, int numSamples)
{
    // Restore the sentinel where the previous block was.
    for (int c = 0; c < lastChannels; ++c)
        std::fill(channels[static_cast<size_t>(c)], channels[static_cast<size_t>(c)] + lastSamples, sentinel());
    lastChannels = numChannels;
    lastSamples = numSamples;
    buffer.setDataToReferTo(channels.data(), numChannels, numSamples);
    return buffer;
}

bool GuardedBuffer::guardsIntact(bool full, int& badChannel, int& badOffset) const
{
    const auto check = [&](int c, int from, int to)
    {
        const float* data = channels[static_cast<size_t>(c)];
        for (int i = from; i < to; ++i)
            if (!isSentinel(data[i]))
            {
                badChannel = c;
                badOffset = i;
                return false;
            }
        return true;
    };
    const int end = maxSamples + guardSamples;
    for (int c = 0; c < maxChannels; ++c)
    {
        // A channel outside the view has an empty block, so its check starts at sample 0.
        const int blockEnd = c < lastChannels ? lastSamples : 0;
        // Offsets in the front guard are negative, -256 to -1.
        if (!check(c, -guardSamples, 0) || !check(c, maxSamples, end))
            return false;
        if (!check(c, blockEnd, full ? maxSamples : std::min(maxSamples, blockEnd + guardSamples)))
            return false;
    }
    return true;
}
} // namespace torture
