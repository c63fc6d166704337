#pragma once

#include <pluginterfaces/vst/ivstunits.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace morlane
{
// The units and program lists, as 3.0.1 answered them from the audio component and the
// edit controller alike: one root unit, holding one list of the processor's programs.
class Vst3Units : public Steinberg::Vst::IUnitInfo
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;

    // The processor whose programs are listed (none until known).
    void listProgramsOf(juce::AudioProcessor* processorToList) noexcept { processor = processorToList; }

    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID, int32, Steinberg::Vst::CString,
                                      Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID, int32) override
    {
        return Steinberg::kNotImplemented;
    }
    tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID, int32, Steinberg::int16,
                                           Steinberg::Vst::String128) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override { return Steinberg::Vst::kRootUnitId; }
    tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID) override { return Steinberg::kNotImplemented; }
    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType, Steinberg::Vst::BusDirection, int32, int32,
                                    Steinberg::Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32, int32, Steinberg::IBStream*) override
    {
        return Steinberg::kNotImplemented;
    }

private:
    juce::AudioProcessor* processor = nullptr;
};

// Text for the host in its 128 characters.
void copyToString128(const juce::String& text, Steinberg::Vst::String128 destination) noexcept;
} // namespace morlane
