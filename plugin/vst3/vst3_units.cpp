/*
 * Describes the processor's programs to the host as one list under a single root unit.
 * getProgramListCount decides whether that list exists, and the other answers depend on it, so
 * unit, list and program names agree with each other.
 */
#include "plugin/vst3/vst3_units.h"

namespace morlane
{
using namespace Steinberg;

constexpr Vst::ProgramListID kProgramListID = 0x70727374; // "prst"

void copyToString128(const juce::String& text, Vst::String128 destination) noexcept
{
    // The limit is in bytes, 256 for 128 UTF-16 units, terminator included. It is taken from the
    // type because the parameter itself is only a pointer.
    text.copyToUTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(destination), sizeof(Vst::String128));
}

tresult PLUGIN_API Vst3Units::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info)
{
    if (unitIndex != 0)
        return kResultFalse;
    info.id = Vst::kRootUnitId;
    info.parentUnitId = Vst::kNoParentUnitId;
    info.programListId = getProgramListCount() > 0 ? kProgramListID : Vst::kNoProgramListId;
    copyToString128("Root Unit", info.name);
    return kResultTrue;
}

int32 PLUGIN_API Vst3Units::getProgramListCount()
{
    return processor != nullptr && processor->getNumPrograms() > 0 ? 1 : 0;
}

tresult PLUGIN_API Vst3Units::getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info)
{
    // Cleared first, so a refused index leaves no stale values with the host.
    info = {};
    if (listIndex != 0 || getProgramListCount() == 0)
        return kResultFalse;
    info.id = kProgramListID;
    info.programCount = processor->getNumPrograms();
    copyToString128("Factory Presets", info.name);
    return kResultTrue;
}

tresult PLUGIN_API Vst3Units::getProgramName(Vst::ProgramListID listId, int32 index, Vst::String128 name)
{
    // The order matters: a list count above zero proves that processor is not null before its
    // program number is read.
    const bool known = listId == kProgramListID && getProgramListCount() > 0 &&
                       juce::isPositiveAndBelow(index, processor->getNumPrograms());
    copyToString128(known ? processor->getProgramName(index) : juce::String(), name);
    return known ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3Units::getProgramInfo(Vst::ProgramListID, int32, Vst::CString, Vst::String128)
{
    return kNotImplemented;
}

tresult PLUGIN_API Vst3Units::getProgramPitchName(Vst::ProgramListID, int32, int16, Vst::String128)
{
    return kNotImplemented;
}

tresult PLUGIN_API Vst3Units::getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unitId)
{
    // The root is the only unit, so the answer is the same for whichever bus is asked about.
    unitId = Vst::kRootUnitId;
    return kResultOk;
}
} // namespace morlane
