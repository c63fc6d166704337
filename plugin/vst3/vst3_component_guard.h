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
#include <memory>
#include <mutex>

class MorlaneTemplateAudioProcessor;

namespace morlane
{
class Vst3AudioPath;

// Stands in front of the framework's VST3 audio component: handles the host's
// audio call itself and keeps host blocks within the size prepared for.
//
// Audio. The framework's wrapper allocates and takes the processor's callback
// lock in every block. When the guard knows the processor (the entry point
// hands it over as the framework's component creates it), blocks go through
// the plug-in's own path instead (Vst3AudioPath), which does what the
// wrapper does without either; the guard then calls the framework's wrapper
// from the message thread, at most every kSyncMilliseconds, to hand it what
// only its process call takes (see Vst3AudioPath::syncFramework). Every call
// into the framework's component other than the audio call is made under one
// lock (never taken on the audio thread), so that those calls never meet.
// Double precision and WaveLab (whose buffers the framework's wrapper treats
// specially) keep the framework's own audio path.
//
// Block sizes. The processor, and the framework's scratch buffers, are sized
// for the maximum block the host announces in setupProcessing (at most
// kMaximumAnnouncedBlock, so that an absurd host value cannot make them take
// gigabytes). Any longer block is split into pieces of at most that size, with
// the transport advanced from piece to piece; a block within the announced
// size goes straight through.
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

    static constexpr int32 kMaximumAnnouncedBlock = 65536;
    // The framework prepares for this many samples until the host sets processing
    // up, and the guard for a host that announces no positive maximum.
    static constexpr int32 kFrameworkDefaultBlock = 1024;
    static constexpr int kSyncMilliseconds = 20;
    // Capacity for split blocks, per direction; the plug-in accepts one bus of at
    // most two channels each way.
    static constexpr int32 kMaxBuses = 8;
    static constexpr int32 kMaxChannels = 64;

    // A guard holding its own references to the framework's component, with one
    // reference for the caller; nothing when the object is not an audio component
    // with a processor. With the processor the framework's component runs, the
    // guard processes audio itself.
    static Vst3ComponentGuard* wrap(Steinberg::FUnknown* framework, MorlaneTemplateAudioProcessor* plugin);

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
    class FrameworkSync;

    Vst3ComponentGuard(Steinberg::Vst::IComponent* component, Steinberg::Vst::IAudioProcessor* processor);
    virtual ~Vst3ComponentGuard();

    // A block within the announced size, through the plug-in's path or the framework's.
    tresult processBlock(Steinberg::Vst::ProcessData& data);
    // After a call that may change buses, sample size or block size: which path
    // the audio takes; with `prepare` (while the host is not processing) the
    // plug-in's path prepared for the announced block size.
    void choosePath(bool prepare);
    // The message thread's turn (FrameworkSync); skipped while another call holds the lock.
    void syncFramework();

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

    // The plug-in's own audio path, and whether blocks take it.
    std::unique_ptr<Vst3AudioPath> audioPath;
    std::atomic<bool> ownPath{false};
    std::unique_ptr<FrameworkSync> sync;
    // Held for every call into the framework's component but the audio call.
    std::recursive_mutex frameworkCalls;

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
