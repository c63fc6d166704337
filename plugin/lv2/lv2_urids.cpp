/*
 * Turns the URIs exchanged with an LV2 host into the host's integer ids, once, so that later code
 * compares and writes integers instead of strings. The fixed vocabulary is mapped in the
 * initialiser list, the parameters' own URIs in the constructor's body.
 */
#include "plugin/lv2/lv2_urids.h"

#include "plugin/lv2/lv2_ports.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

namespace morlane::lv2
{
namespace
{
LV2_URID mapped(const LV2_URID_Map& map, const juce::String& uri)
{
    return map.map(map.handle, uri.toRawUTF8());
}
} // namespace

// Members are initialised in the order the header declares them, whatever the order here; each
// needs only map, so none depends on another.
Lv2Urids::Lv2Urids(const LV2_URID_Map& map)
    : atomBlank(mapped(map, LV2_ATOM__Blank)), atomObject(mapped(map, LV2_ATOM__Object)),
      atomFloat(mapped(map, LV2_ATOM__Float)), atomDouble(mapped(map, LV2_ATOM__Double)),
      atomInt(mapped(map, LV2_ATOM__Int)), atomLong(mapped(map, LV2_ATOM__Long)), atomBool(mapped(map, LV2_ATOM__Bool)),
      atomString(mapped(map, LV2_ATOM__String)), atomUrid(mapped(map, LV2_ATOM__URID)),
      atomSequence(mapped(map, LV2_ATOM__Sequence)), timePosition(mapped(map, LV2_TIME__Position)),
      timeFrame(mapped(map, LV2_TIME__frame)), timeSpeed(mapped(map, LV2_TIME__speed)),
      timeBeatsPerMinute(mapped(map, LV2_TIME__beatsPerMinute)), timeBar(mapped(map, LV2_TIME__bar)),
      timeBarBeat(mapped(map, LV2_TIME__barBeat)), timeBeat(mapped(map, LV2_TIME__beat)),
      timeBeatUnit(mapped(map, LV2_TIME__beatUnit)), timeBeatsPerBar(mapped(map, LV2_TIME__beatsPerBar)),
      patchGet(mapped(map, LV2_PATCH__Get)), patchSet(mapped(map, LV2_PATCH__Set)),
      patchProperty(mapped(map, LV2_PATCH__property)), patchValue(mapped(map, LV2_PATCH__value)),
      stateKey(mapped(map, kStateKeyUri)), programKey(mapped(map, kProgramKeyUri)),
      stateChanged(mapped(map, LV2_STATE__StateChanged)), midiEvent(mapped(map, LV2_MIDI__MidiEvent))
{
    // The array has no initialiser above, so its entries hold no defined value until this loop has
    // filled them.
    for (int i = 0; i < kNumParameters; ++i)
        parameters[static_cast<size_t>(i)] = mapped(map, parameterUri(i));
}
} // namespace morlane::lv2
