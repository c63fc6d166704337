#include "plugin/lv2/lv2_position_reader.h"

#include <cmath>

namespace morlane::lv2
{
namespace
{
// How far apart, in beats, the two counts of one message may be and still agree: far less
// than any step, far more than a float's rounding of the beat within the bar.
constexpr double kBeatsAgree = 1.0e-3;

// The beats from the host's zero as the beat fields tell them: time:beat, or time:bar and
// time:barBeat (as bars of time:beatsPerBar beats), whichever the message has. Nothing when
// it has neither, or both and they disagree: one of them then does not mean what its
// definition says and there is no telling which. Qtractor 0.9.31 sends that: the beat
// within the bar counted from 1 as time:beat, the beats before the bar as time:barBeat,
// both in whole beats.
std::optional<double> beatsFromZero(std::optional<double> beats, std::optional<double> bars) noexcept
{
    if (beats && bars && std::abs(*beats - *bars) > kBeatsAgree)
        return std::nullopt;
    return beats ? beats : bars;
}
} // namespace

std::optional<double> readNumber(const LV2_Atom* atom, const Lv2Urids& urids) noexcept
{
    if (atom == nullptr)
        return std::nullopt;
    if (atom->type == urids.atomFloat && atom->size >= sizeof(float))
        return reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    if (atom->type == urids.atomDouble && atom->size >= sizeof(double))
        return reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    if ((atom->type == urids.atomInt || atom->type == urids.atomBool) && atom->size >= sizeof(int32_t))
        return reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    if (atom->type == urids.atomLong && atom->size >= sizeof(int64_t))
        return static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    return std::nullopt;
}

std::optional<HostPosition> readPosition(const LV2_Atom_Object* object, const Lv2Urids& urids,
                                         double sampleRate) noexcept
{
    if (object == nullptr || (object->atom.type != urids.atomObject && object->atom.type != urids.atomBlank) ||
        object->body.otype != urids.timePosition)
        return std::nullopt;

    const LV2_Atom *frame = nullptr, *speed = nullptr, *bpm = nullptr, *bar = nullptr, *barBeat = nullptr,
                   *beat = nullptr, *beatUnit = nullptr, *beatsPerBar = nullptr;
    lv2_atom_object_get(object, urids.timeFrame, &frame, urids.timeSpeed, &speed, urids.timeBeatsPerMinute, &bpm,
                        urids.timeBar, &bar, urids.timeBarBeat, &barBeat, urids.timeBeat, &beat, urids.timeBeatUnit,
                        &beatUnit, urids.timeBeatsPerBar, &beatsPerBar, 0);

    HostPosition raw;
    raw.playing = readNumber(speed, urids).value_or(0.0) != 0.0;
    raw.bpm = readNumber(bpm, urids).value_or(kDefaultTempo);
    raw.timeInSamples = readNumber(frame, urids).value_or(0.0);

    const double unit = readNumber(beatUnit, urids).value_or(4.0);
    const double quartersPerBeat = unit > 0.0 ? 4.0 / unit : 1.0;
    std::optional<double> bars;
    if (const auto barNumber = readNumber(bar, urids), inBar = readNumber(beatsPerBar, urids); barNumber && inBar)
        bars = *barNumber * *inBar + readNumber(barBeat, urids).value_or(0.0);
    if (const auto beats = beatsFromZero(readNumber(beat, urids), bars))
        raw.ppq = *beats * quartersPerBeat;
    else if (sampleRate > 0.0 && raw.bpm > 0.0)
        raw.ppq = raw.timeInSamples * raw.bpm / (60.0 * sampleRate) * quartersPerBeat;
    // The tempo counts beats of the beat unit too; the engine counts quarter notes.
    raw.bpm *= quartersPerBeat;
    return sanitiseHostPosition(raw);
}
} // namespace morlane::lv2
