#pragma once

#include "engine/host_position.h"
#include "plugin/lv2/lv2_atom.h"
#include "plugin/lv2/lv2_urids.h"

#include <optional>

namespace morlane::lv2
{
// Reads a numeric atom of any of the atom number types; nothing for anything else.
std::optional<double> readNumber(const LV2_Atom* atom, const Lv2Urids& urids) noexcept;

// The transport a time:Position object tells, at the sample it arrives on; nothing when the
// object is not a time:Position. The position comes from the beat fields where they agree
// (time:beat, or time:bar with time:barBeat, or both telling the same beat), otherwise from
// time:frame at the told tempo: hosts fill the frame alike, and not every host fills the
// beat fields as they are defined. Beats count in the time signature's beat unit (a quarter
// note unless told otherwise) and are turned into quarter notes. A speed other than 0 plays.
std::optional<HostPosition> readPosition(const LV2_Atom_Object* object, const Lv2Urids& urids,
                                         double sampleRate) noexcept;
} // namespace morlane::lv2
