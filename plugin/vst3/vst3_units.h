#pragma once

#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/vst/ivstunits.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// The units and program lists, as 3.0.1 answered them from the audio component and the
// edit controller alike: one root unit, holding one list of the processor's programs.
class Vst3Units : public Vst::IUnitInfo
{
public:
    // The processor whose programs are listed (none until known).
    void listProgramsOf(juce::AudioProcessor* processorToList) noexcept { processor = processorToList; }

    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(Vst::ProgramListID listId, int32 index, Vst::String128 name) override;
    tresult PLUGIN_API getProgramInfo(Vst::ProgramListID, int32, Vst::CString, Vst::String128) override;
    tresult PLUGIN_API hasProgramPitchNames(Vst::ProgramListID, int32) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getProgramPitchName(Vst::ProgramListID, int32, Steinberg::int16, Vst::String128) override;
    Vst::UnitID PLUGIN_API getSelectedUnit() override { return Vst::kRootUnitId; }
    tresult PLUGIN_API selectUnit(Vst::UnitID) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getUnitByBus(Vst::MediaType, Vst::BusDirection, int32, int32, Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return Steinberg::kNotImplemented; }

private:
    juce::AudioProcessor* processor = nullptr;
};

// Text for the host in its 128 characters.
void copyToString128(const juce::String& text, Vst::String128 destination) noexcept;
} // namespace morlane
