/*
 * Answers the host's questions about units and programs from one borrowed processor pointer, set
 * through listProgramsOf. Until it is set, or while the processor has no programs, the root unit
 * is still reported but without a program list. Program data, pitch names and unit selection are
 * declined with kNotImplemented.
 */
#pragma once

#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// Text for the host in its 128 characters.
inline void copyToString128(const juce::String& text, Vst::String128 destination) noexcept
{
    // Longer text is cut to fit the 256 bytes, which include the terminator. sizeof names the
    // array type, since an array parameter decays to a pointer.
    text.copyToUTF16(reinterpret_cast<juce::CharPointer_UTF16::CharType*>(destination), sizeof(Vst::String128));
}

// The units and program lists, as 3.0.1 answered them from the audio component and the
// edit controller alike: one root unit, holding one list ("prst") of the processor's programs.
class Vst3Units : public Vst::IUnitInfo
{
public:
    static constexpr Vst::ProgramListID kProgramListID = 0x70727374;

    // The processor whose programs are listed (none until known).
    void listProgramsOf(juce::AudioProcessor* processorToList) noexcept { processor = processorToList; }

    // Matches getUnitInfo, which accepts index 0 alone.
    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) override
    {
        if (unitIndex != 0)
            return Steinberg::kResultFalse;
        // The values follow the struct's member order: ID, parent, name, program list. The braces
        // zero the name, which is filled in afterwards.
        info = {Vst::kRootUnitId,
                Vst::kNoParentUnitId,
                {},
                getProgramListCount() > 0 ? kProgramListID : Vst::kNoProgramListId};
        copyToString128("Root Unit", info.name);
        return Steinberg::kResultTrue;
    }
    int32 PLUGIN_API getProgramListCount() override
    {
        // Asked anew on each call, so a processor set later, or a changed number of programs,
        // shows up in the next answer. The null test has to come first.
        return processor != nullptr && processor->getNumPrograms() > 0 ? 1 : 0;
    }
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info) override
    {
        const bool listed = listIndex == 0 && getProgramListCount() > 0;
        // Without a list the ID and the count are 0, so the host gets defined values along with
        // kResultFalse.
        info = {listed ? kProgramListID : 0, {}, listed ? processor->getNumPrograms() : 0};
        copyToString128(listed ? "Factory Presets" : "", info.name);
        return listed ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }
    tresult PLUGIN_API getProgramName(Vst::ProgramListID listId, int32 index, Vst::String128 name) override
    {
        // Short-circuiting keeps processor from being used while it is null. The index must lie
        // from 0 to one below the program count: with 8 programs, 7 is the last that passes.
        const bool known = listId == kProgramListID && getProgramListCount() > 0 &&
                           juce::isPositiveAndBelow(index, processor->getNumPrograms());
        // The name is written for an unknown program too, so the host's buffer never keeps its old
        // contents.
        copyToString128(known ? processor->getProgramName(index) : juce::String(), name);
        return known ? Steinberg::kResultTrue : Steinberg::kResultFalse;
    }
    tresult PLUGIN_API getProgramInfo(Vst::ProgramListID, int32, Vst::CString, Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API hasProgramPitchNames(Vst::ProgramListID, int32) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getProgramPitchName(Vst::ProgramListID, int32, Steinberg::int16, Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Vst::UnitID PLUGIN_API getSelectedUnit() override { return Vst::kRootUnitId; }
    tresult PLUGIN_API selectUnit(Vst::UnitID) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unitId) override
    {
        unitId = Vst::kRootUnitId;
        return Steinberg::kResultOk;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return Steinberg::kNotImplemented; }

private:
    // Not owned: the processor must outlive its use here, or be replaced by null through
    // listProgramsOf.
    juce::AudioProcessor* processor = nullptr;
};
} // namespace morlane
