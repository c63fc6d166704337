#include "plugin/lv2/lv2_position_reader.h"

namespace morlane::lv2
{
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
    if (const auto beats = readNumber(beat, urids))
    {
        raw.ppq = *beats * quartersPerBeat;
    }
    else if (const auto bars = readNumber(bar, urids); bars.has_value() && beatsPerBar != nullptr)
    {
        const double beatsInBar = readNumber(beatsPerBar, urids).value_or(4.0);
        raw.ppq = (*bars * beatsInBar + readNumber(barBeat, urids).value_or(0.0)) * quartersPerBeat;
    }
    else if (sampleRate > 0.0 && raw.bpm > 0.0)
    {
        raw.ppq = raw.timeInSamples * raw.bpm / (60.0 * sampleRate) * quartersPerBeat;
    }
    // The tempo counts beats of the beat unit too; the engine counts quarter notes.
    raw.bpm *= quartersPerBeat;
    return sanitiseHostPosition(raw);
}
} // namespace morlane::lv2
