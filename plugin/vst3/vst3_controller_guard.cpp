/*
 * Puts an object of its own between the host and the framework's edit controller and forwards the
 * host's calls to it. wrap collects the framework's interfaces, and queryInterface publishes the
 * guard in place of those it found. The handler the host supplies is wrapped too, and what that
 * wrapper holds pending is delivered at the start of nearly every forwarded call. Delivery happens
 * only on the thread that last set a handler; on another thread a call is simply forwarded.
 */
#include "plugin/vst3/vst3_controller_guard.h"

namespace morlane
{
namespace
{
using namespace Steinberg;

bool sameIid(const TUID a, const FUID& b)
{
    return FUnknownPrivate::iidEqual(a, b);
}

// A successful query adds a reference, so the caller owns the pointer it gets and must release it.
// Null means the object does not offer the interface.
template <typename Interface> Interface* queried(FUnknown* object)
{
    void* result = nullptr;
    if (object->queryInterface(Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

template <typename Interface> void releaseIfAny(Interface* object)
{
    if (object != nullptr)
        object->release();
}
} // namespace

// Only IEditController is required; a missing optional interface stays null, and queryInterface
// then does not publish the guard for it. The guard holds one reference for each interface found.
// The reference the caller has on the framework's object is left alone.
Vst3ControllerGuard* Vst3ControllerGuard::wrap(FUnknown* framework)
{
    if (framework == nullptr)
        return nullptr;
    auto* controller = queried<Vst::IEditController>(framework);
    if (controller == nullptr)
        return nullptr;
    auto* guard = new Vst3ControllerGuard(controller);
    guard->controller2 = queried<Vst::IEditController2>(framework);
    guard->connection = queried<Vst::IConnectionPoint>(framework);
    guard->midiMapping = queried<Vst::IMidiMapping>(framework);
    guard->unitInfo = queried<Vst::IUnitInfo>(framework);
    guard->infoListener = queried<Vst::ChannelContext::IInfoListener>(framework);
    return guard;
}

Vst3ControllerGuard::Vst3ControllerGuard(Vst::IEditController* frameworkController) : controller(frameworkController) {}

// Gives back the references taken in wrap and the wrapped handler from setComponentHandler. The
// controller needs no null test because wrap creates no guard without one.
Vst3ControllerGuard::~Vst3ControllerGuard()
{
    releaseIfAny(handler);
    releaseIfAny(infoListener);
    releaseIfAny(unitInfo);
    releaseIfAny(midiMapping);
    releaseIfAny(connection);
    releaseIfAny(controller2);
    controller->release();
}

// The thread test has to come first: it stops other threads before they read the handler pointer,
// which setComponentHandler may be replacing. What they leave pending waits for the next call on
// the host's thread.
void Vst3ControllerGuard::deliverPending()
{
    // The handler is set and replaced on the host's thread only, so it is read there only.
    if (std::this_thread::get_id() != hostThread.load() || handler == nullptr || !handler->hasPending())
        return;
    handler->deliverPending();
}

tresult PLUGIN_API Vst3ControllerGuard::queryInterface(const TUID queryIid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;

    // Each base class has its own address inside the guard, so the pointer is cast to the exact
    // interface before it becomes a void pointer. FUnknown is answered through IEditController
    // every time, which gives the host one stable identity to compare.
    void* self = nullptr;
    if (sameIid(queryIid, FUnknown::iid) || sameIid(queryIid, IPluginBase::iid) ||
        sameIid(queryIid, Vst::IEditController::iid))
        self = static_cast<Vst::IEditController*>(this);
    else if (sameIid(queryIid, Vst::IEditController2::iid) && controller2 != nullptr)
        self = static_cast<Vst::IEditController2*>(this);
    else if (sameIid(queryIid, Vst::IConnectionPoint::iid) && connection != nullptr)
        self = static_cast<Vst::IConnectionPoint*>(this);
    else if (sameIid(queryIid, Vst::IMidiMapping::iid) && midiMapping != nullptr)
        self = static_cast<Vst::IMidiMapping*>(this);
    else if (sameIid(queryIid, Vst::IUnitInfo::iid) && unitInfo != nullptr)
        self = static_cast<Vst::IUnitInfo*>(this);
    else if (sameIid(queryIid, Vst::ChannelContext::IInfoListener::iid) && infoListener != nullptr)
        self = static_cast<Vst::ChannelContext::IInfoListener*>(this);

    // The framework answers for the rest itself, and the reference it adds is on its own object,
    // not on the guard.
    if (self == nullptr)
        return controller->queryInterface(queryIid, object);
    addRef();
    *object = self;
    return kResultOk;
}

uint32 PLUGIN_API Vst3ControllerGuard::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3ControllerGuard::release()
{
    // The count is kept in a local because the member is gone once the guard has deleted itself.
    const uint32 remaining = --references;
    if (remaining == 0)
        delete this;
    return remaining;
}

// IPluginBase and IEditController: forwarded, each after what was kept is delivered.

tresult PLUGIN_API Vst3ControllerGuard::initialize(FUnknown* context)
{
    // Forwarded without a delivery: in the usual VST3 order the host sets its handler only after
    // initialize.
    return controller->initialize(context);
}

tresult PLUGIN_API Vst3ControllerGuard::terminate()
{
    // Delivered while the framework's controller is still initialized.
    deliverPending();
    return controller->terminate();
}

tresult PLUGIN_API Vst3ControllerGuard::setComponentState(IBStream* state)
{
    // What was kept before the new state arrives reaches the host first, so it cannot follow the
    // state and look like a newer change.
    deliverPending();
    return controller->setComponentState(state);
}

tresult PLUGIN_API Vst3ControllerGuard::setState(IBStream* state)
{
    deliverPending();
    return controller->setState(state);
}

tresult PLUGIN_API Vst3ControllerGuard::getState(IBStream* state)
{
    deliverPending();
    return controller->getState(state);
}

int32 PLUGIN_API Vst3ControllerGuard::getParameterCount()
{
    deliverPending();
    return controller->getParameterCount();
}

tresult PLUGIN_API Vst3ControllerGuard::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info)
{
    deliverPending();
    return controller->getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API Vst3ControllerGuard::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                              Vst::String128 string)
{
    deliverPending();
    return controller->getParamStringByValue(id, valueNormalized, string);
}

tresult PLUGIN_API Vst3ControllerGuard::getParamValueByString(ParamID id, Vst::TChar* string,
                                                              ParamValue& valueNormalized)
{
    deliverPending();
    return controller->getParamValueByString(id, string, valueNormalized);
}

Vst::ParamValue PLUGIN_API Vst3ControllerGuard::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    deliverPending();
    return controller->normalizedParamToPlain(id, valueNormalized);
}

Vst::ParamValue PLUGIN_API Vst3ControllerGuard::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    deliverPending();
    return controller->plainParamToNormalized(id, plainValue);
}

Vst::ParamValue PLUGIN_API Vst3ControllerGuard::getParamNormalized(ParamID id)
{
    // Plain reads deliver as well, so a host that only polls values still receives what is
    // pending.
    deliverPending();
    return controller->getParamNormalized(id);
}

tresult PLUGIN_API Vst3ControllerGuard::setParamNormalized(ParamID id, ParamValue value)
{
    deliverPending();
    return controller->setParamNormalized(id, value);
}

tresult PLUGIN_API Vst3ControllerGuard::setComponentHandler(Vst::IComponentHandler* hostHandler)
{
    // The old handler gets its pending calls before it is replaced, provided this is still the
    // thread that set it.
    deliverPending();
    auto* wrapped = Vst3HostThreadHandler::wrap(hostHandler);
    const tresult result = controller->setComponentHandler(wrapped);
    // The old wrapper is released only after the framework has been given the new one. The guard
    // then keeps the reference that wrap returned, whatever result the framework gave.
    releaseIfAny(handler);
    handler = wrapped;
    // Without a handler the stored ID is that of no thread, so deliverPending stops at its first
    // test.
    hostThread.store(wrapped != nullptr ? std::this_thread::get_id() : std::thread::id());
    return result;
}

IPlugView* PLUGIN_API Vst3ControllerGuard::createView(FIDString name)
{
    deliverPending();
    return controller->createView(name);
}

// IEditController2

tresult PLUGIN_API Vst3ControllerGuard::setKnobMode(Vst::KnobMode mode)
{
    // No null test is needed on controller2 here or in the two calls below: queryInterface hands
    // out this interface only when the framework has it. The same holds for the connection, MIDI
    // mapping, unit and channel context calls further down.
    deliverPending();
    return controller2->setKnobMode(mode);
}

tresult PLUGIN_API Vst3ControllerGuard::openHelp(TBool onlyCheck)
{
    deliverPending();
    return controller2->openHelp(onlyCheck);
}

tresult PLUGIN_API Vst3ControllerGuard::openAboutBox(TBool onlyCheck)
{
    deliverPending();
    return controller2->openAboutBox(onlyCheck);
}

// IConnectionPoint

tresult PLUGIN_API Vst3ControllerGuard::connect(Vst::IConnectionPoint* other)
{
    deliverPending();
    // The other end is passed on as the host gave it, so the framework talks to it directly and
    // not through the guard.
    return connection->connect(other);
}

tresult PLUGIN_API Vst3ControllerGuard::disconnect(Vst::IConnectionPoint* other)
{
    deliverPending();
    return connection->disconnect(other);
}

tresult PLUGIN_API Vst3ControllerGuard::notify(Vst::IMessage* message)
{
    // A message arriving on another thread skips the delivery but is still forwarded at once.
    deliverPending();
    return connection->notify(message);
}

// IMidiMapping

tresult PLUGIN_API Vst3ControllerGuard::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                                    Vst::CtrlNumber midiControllerNumber, ParamID& id)
{
    deliverPending();
    return midiMapping->getMidiControllerAssignment(busIndex, channel, midiControllerNumber, id);
}

// IUnitInfo

int32 PLUGIN_API Vst3ControllerGuard::getUnitCount()
{
    deliverPending();
    return unitInfo->getUnitCount();
}

tresult PLUGIN_API Vst3ControllerGuard::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info)
{
    deliverPending();
    // Indexes and IDs are not checked in the guard; the framework's result for a bad one goes back
    // to the host as it is.
    return unitInfo->getUnitInfo(unitIndex, info);
}

int32 PLUGIN_API Vst3ControllerGuard::getProgramListCount()
{
    deliverPending();
    return unitInfo->getProgramListCount();
}

tresult PLUGIN_API Vst3ControllerGuard::getProgramListInfo(int32 listIndex, Vst::ProgramListInfo& info)
{
    deliverPending();
    return unitInfo->getProgramListInfo(listIndex, info);
}

tresult PLUGIN_API Vst3ControllerGuard::getProgramName(Vst::ProgramListID listId, int32 programIndex,
                                                       Vst::String128 name)
{
    deliverPending();
    return unitInfo->getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API Vst3ControllerGuard::getProgramInfo(Vst::ProgramListID listId, int32 programIndex,
                                                       Vst::CString attributeId, Vst::String128 attributeValue)
{
    deliverPending();
    return unitInfo->getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API Vst3ControllerGuard::hasProgramPitchNames(Vst::ProgramListID listId, int32 programIndex)
{
    deliverPending();
    return unitInfo->hasProgramPitchNames(listId, programIndex);
}

tresult PLUGIN_API Vst3ControllerGuard::getProgramPitchName(Vst::ProgramListID listId, int32 programIndex,
                                                            int16 midiPitch, Vst::String128 name)
{
    deliverPending();
    return unitInfo->getProgramPitchName(listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API Vst3ControllerGuard::getSelectedUnit()
{
    deliverPending();
    return unitInfo->getSelectedUnit();
}

tresult PLUGIN_API Vst3ControllerGuard::selectUnit(Vst::UnitID unitId)
{
    // Pending calls go out before the selection changes, so the host receives them while the
    // earlier unit is still selected.
    deliverPending();
    return unitInfo->selectUnit(unitId);
}

tresult PLUGIN_API Vst3ControllerGuard::getUnitByBus(Vst::MediaType type, Vst::BusDirection dir, int32 busIndex,
                                                     int32 channel, Vst::UnitID& unitId)
{
    deliverPending();
    return unitInfo->getUnitByBus(type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API Vst3ControllerGuard::setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    deliverPending();
    return unitInfo->setUnitProgramData(listOrUnitId, programIndex, data);
}

// ChannelContext::IInfoListener

tresult PLUGIN_API Vst3ControllerGuard::setChannelContextInfos(Vst::IAttributeList* list)
{
    // Track information from the host also serves as a delivery point, even when no parameter call
    // is made.
    deliverPending();
    return infoListener->setChannelContextInfos(list);
}
} // namespace morlane
