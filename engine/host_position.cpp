/*
 * Turns whatever the play head reports into a transport reading whose numbers are all finite:
 * missing fields take fallbacks first, then one sanitising step checks the rest.
 */
#include "engine/host_position.h"

#include <algorithm>
#include <cmath>

namespace morlane
{
HostPosition sanitiseHostPosition(const HostPosition& raw) noexcept
{
    HostPosition clean = raw;
    // NaN has to be caught before the clamp, which would hand it back unchanged. A tempo of 0 or
    // -5 becomes 120, while 0.5 is raised to 1.
    if (!std::isfinite(raw.bpm) || raw.bpm <= 0.0)
        clean.bpm = kDefaultTempo;
    else
        clean.bpm = std::clamp(raw.bpm, kMinTempo, kMaxTempo);
    if (!std::isfinite(raw.ppq))
        clean.ppq = 0.0;
    if (!std::isfinite(raw.timeInSamples))
        clean.timeInSamples = 0.0;
    return clean;
}

std::optional<HostPosition> readHostPosition(juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return std::nullopt;
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return std::nullopt;
    HostPosition raw;
    raw.playing = position->getIsPlaying();
    raw.ppq = position->getPpqPosition().orFallback(0.0);
    raw.bpm = position->getBpm().orFallback(kDefaultTempo);
    raw.timeInSamples = static_cast<double>(position->getTimeInSamples().orFallback(int64_t{0}));
    return sanitiseHostPosition(raw);
}
} // namespace morlane
