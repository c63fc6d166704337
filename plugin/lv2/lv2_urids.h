#pragma once

#include "engine/parameter_table.h"

#include <lv2/urid/urid.h>

#include <array>

namespace morlane::lv2
{
// Every URI the instance reads or writes, mapped once by the host's URID map.
struct Lv2Urids
{
    explicit Lv2Urids(const LV2_URID_Map& map);

    LV2_URID atomBlank, atomObject, atomFloat, atomDouble, atomInt, atomLong, atomBool, atomString, atomUrid,
        atomSequence;
    LV2_URID timePosition, timeFrame, timeSpeed, timeBeatsPerMinute, timeBar, timeBarBeat, timeBeat, timeBeatUnit,
        timeBeatsPerBar;
    LV2_URID patchGet, patchSet, patchProperty, patchValue;
    LV2_URID stateKey, programKey, stateChanged;
    LV2_URID midiEvent;
    // The parameters as plug-in properties, in host index order.
    std::array<LV2_URID, kNumParameters> parameters;
};
} // namespace morlane::lv2
