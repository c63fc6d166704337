#pragma once

#include "plugin/vst3/vst3_host_thread_handler.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <thread>

namespace morlane
{
// Stands in front of the framework's VST3 edit controller so that the host
// hears of component restarts on its own thread only. The host's component
// handler reaches the framework wrapped in a Vst3HostThreadHandler, which
// keeps a restart the framework sends from another thread; every call the
// host makes on its thread delivers what was kept before it goes on.
//
// Every interface the framework's controller publishes leads back to the
// guard; any other interface (the framework's private ones) is the
// framework's own.
class Vst3ControllerGuard final : public Steinberg::Vst::IEditController,
                                  public Steinberg::Vst::IEditController2,
                                  public Steinberg::Vst::IConnectionPoint,
                                  public Steinberg::Vst::IMidiMapping,
                                  public Steinberg::Vst::IUnitInfo,
                                  public Steinberg::Vst::ChannelContext::IInfoListener
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TUID = Steinberg::TUID;
    using TBool = Steinberg::TBool;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    // A guard holding its own references to the framework's controller, with
    // one reference for the caller; nothing when the object is no edit controller.
    static Vst3ControllerGuard* wrap(Steinberg::FUnknown* framework);

    Vst3ControllerGuard(const Vst3ControllerGuard&) = delete;
    Vst3ControllerGuard& operator=(const Vst3ControllerGuard&) = delete;

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IPluginBase
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IEditController
    tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             Steinberg::Vst::String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                             ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    // The host's handler is handed on wrapped; its thread becomes the host's thread.
    tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // IEditController2
    tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;

    // IConnectionPoint
    tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) override;
    tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   ParamID& id) override;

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

    // ChannelContext::IInfoListener
    tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

private:
    explicit Vst3ControllerGuard(Steinberg::Vst::IEditController* controller);
    ~Vst3ControllerGuard();

    // On the host's thread, sends the restarts kept from other threads.
    void deliverPending();

    std::atomic<uint32> references{1};

    Steinberg::Vst::IEditController* controller;
    Steinberg::Vst::IEditController2* controller2 = nullptr;
    Steinberg::Vst::IConnectionPoint* connection = nullptr;
    Steinberg::Vst::IMidiMapping* midiMapping = nullptr;
    Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    Steinberg::Vst::ChannelContext::IInfoListener* infoListener = nullptr;

    // Set by setComponentHandler on the host's thread, and used only there.
    Vst3HostThreadHandler* handler = nullptr;
    std::atomic<std::thread::id> hostThread{};
};
} // namespace morlane
