#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <atomic>

namespace morlane
{
// Stands in front of the framework's VST3 audio component and keeps host blocks
// within the size the framework prepared for.
//
// The framework sizes its scratch buffers from the maximum block the host
// announces in setupProcessing and writes past them when a host later sends a
// longer block. The guard announces a generous maximum instead (at least
// kMinimumAnnouncedBlock, at most kMaximumAnnouncedBlock, so an absurd host value
// cannot make the framework allocate gigabytes) and splits any longer block into
// pieces of at most that size, with the transport advanced from piece to piece.
// A block within the announced size goes straight through.
//
// Every interface the framework's component publishes leads back to the guard;
// any other interface (the framework's private ones) is the framework's own.
class Vst3ComponentGuard final : public Steinberg::Vst::IComponent,
                                 public Steinberg::Vst::IAudioProcessor,
                                 public Steinberg::Vst::IUnitInfo,
                                 public Steinberg::Vst::IConnectionPoint,
                                 public Steinberg::Vst::IProcessContextRequirements
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TUID = Steinberg::TUID;
    using TBool = Steinberg::TBool;

    static constexpr int32 kMinimumAnnouncedBlock = 8192;
    static constexpr int32 kMaximumAnnouncedBlock = 65536;
    // The framework prepares for this many samples until the host sets processing up.
    static constexpr int32 kFrameworkDefaultBlock = 1024;
    // Capacity for split blocks, per direction; the plug-in accepts one bus of at
    // most two channels each way.
    static constexpr int32 kMaxBuses = 8;
    static constexpr int32 kMaxChannels = 64;

    // A guard holding its own references to the framework's component, with one
    // reference for the caller; nothing when the object is not an audio component
    // with a processor.
    static Vst3ComponentGuard* wrap(Steinberg::FUnknown* framework);

    Vst3ComponentGuard(const Vst3ComponentGuard&) = delete;
    Vst3ComponentGuard& operator=(const Vst3ComponentGuard&) = delete;

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 index,
                                  Steinberg::Vst::BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                      Steinberg::Vst::RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // IAudioProcessor
    tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Steinberg::Vst::SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, int32 index,
                                         Steinberg::Vst::SpeakerArrangement& arrangement) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // IUnitInfo
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, Steinberg::Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::CString attributeId,
                                      Steinberg::Vst::String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                           Steinberg::int16 midiPitch, Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, int32 busIndex,
                                    int32 channel, Steinberg::Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, Steinberg::IBStream* data) override;

    // IConnectionPoint
    tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // IProcessContextRequirements
    uint32 PLUGIN_API getProcessContextRequirements() override;

private:
    Vst3ComponentGuard(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor);
    virtual ~Vst3ComponentGuard();

    // A block longer than announced, in pieces.
    tresult processInPieces(Steinberg::Vst::ProcessData& data);
    template <typename Sample>
    tresult processInPieces(Steinberg::Vst::ProcessData& data, Sample** inputChannels, Sample** outputChannels);
    // Silences `count` samples from `start` of every host output channel.
    void clearOutputs(const Steinberg::Vst::ProcessData& data, int32 start, int32 count) const;

    std::atomic<uint32> references{1};

    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IAudioProcessor* processor;
    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    Steinberg::Vst::IConnectionPoint* connection = nullptr;
    Steinberg::Vst::IProcessContextRequirements* contextRequirements = nullptr;

    // What the framework was told; written by setupProcessing, which hosts call
    // only while not processing.
    int32 announcedBlock = kFrameworkDefaultBlock;
    int32 sampleSize = Steinberg::Vst::kSample32;
    double sampleRate = 44100.0;

    // Scratch for split blocks: the pieces' bus descriptors, channel pointers and
    // transport, never allocated while processing.
    Steinberg::Vst::AudioBusBuffers pieceInputs[kMaxBuses];
    Steinberg::Vst::AudioBusBuffers pieceOutputs[kMaxBuses];
    Steinberg::Vst::Sample32* inputChannels32[kMaxChannels] = {};
    Steinberg::Vst::Sample32* outputChannels32[kMaxChannels] = {};
    Steinberg::Vst::Sample64* inputChannels64[kMaxChannels] = {};
    Steinberg::Vst::Sample64* outputChannels64[kMaxChannels] = {};
    Steinberg::uint64 outputSilence[kMaxBuses] = {};
    Steinberg::Vst::ProcessContext pieceContext{};
};
} // namespace morlane
