#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace morlane
{
// What starts the pattern: the host's bar grid, played notes or the sound of a
// sidechain (the main input when there is none).
enum class TriggerMode : int
{
    sync = 0,  // the step clock follows the host's transport
    midi = 1,  // it free-runs at the host's tempo; each note-on restarts it at its sample
    audio = 2, // it free-runs at the host's tempo; each transient restarts it at its sample
};

// What the engine takes from the trigger parameters for one block. The defaults are
// the sequencer as it always played: the host's grid, no one shot.
struct TriggerSettings
{
    TriggerMode mode = TriggerMode::sync;
    float thresholdDb = -24.0f; // a transient is a rise to this level (dBFS) ...
    float holdoffMs = 50.0f;    // ... at least this long after the previous one
    bool oneShot = false;       // in the midi and audio modes: each trigger plays one pass, then holds
};

// The value rules of the four trigger parameters, the one place every reader takes
// them from: identifier, display name, range and default in the parameter's own unit
// (choices are their index: 0, 1, ...).
struct TriggerParameterRule
{
    const char* id;
    const char* name;
    float minimum;
    float maximum;
    float defaultValue;
};

inline constexpr TriggerParameterRule kTriggerModeRule{"TriggerMode", "Trigger Mode", 0.0f, 2.0f, 0.0f};
inline constexpr TriggerParameterRule kTriggerThresholdRule{"TriggerThreshold", "Trigger Threshold", -60.0f, 0.0f,
                                                            -24.0f};
inline constexpr TriggerParameterRule kTriggerHoldoffRule{"TriggerHoldoff", "Trigger Hold-off", 10.0f, 1000.0f, 50.0f};
inline constexpr TriggerParameterRule kOneShotRule{"OneShot", "One Shot", 0.0f, 1.0f, 0.0f};

// The texts of the two choice parameters, in index order.
inline constexpr std::array<const char*, 3> kTriggerModeChoices{"Sync", "MIDI", "Audio"};
inline constexpr std::array<const char*, 2> kOneShotChoices{"Off", "On"};

// A plain value kept inside the rule's range; one that is not finite takes the default.
inline float keptTriggerValue(float value, const TriggerParameterRule& rule) noexcept
{
    if (value >= rule.minimum && value <= rule.maximum) // the usual case; false for NaN
        return value;
    return std::isfinite(value) ? std::clamp(value, rule.minimum, rule.maximum) : rule.defaultValue;
}

// The mode a plain "TriggerMode" value (its choice index) gives.
inline TriggerMode triggerModeFor(float mode) noexcept
{
    return static_cast<TriggerMode>(static_cast<int>(keptTriggerValue(mode, kTriggerModeRule)));
}

// The settings for plain parameter values (mode and one shot as their choice index,
// threshold in dB, hold-off in ms). A value that is not finite takes its parameter's
// default; the others are kept inside their ranges, the choices read as their integer
// part. (Inline: the processor converts them for every block.)
inline TriggerSettings convertTriggerParameters(float mode, float thresholdDb, float holdoffMs, float oneShot) noexcept
{
    TriggerSettings settings;
    settings.mode = triggerModeFor(mode);
    settings.thresholdDb = keptTriggerValue(thresholdDb, kTriggerThresholdRule);
    settings.holdoffMs = keptTriggerValue(holdoffMs, kTriggerHoldoffRule);
    settings.oneShot = static_cast<int>(keptTriggerValue(oneShot, kOneShotRule)) != 0;
    return settings;
}
} // namespace morlane
