/*
 * Stands between the edit controller and the host's component handler, forwarding edits at once
 * and holding back restarts and dirty marks that arrive off the host's thread. Those wait in two
 * atomics, pendingFlags and pendingDirty, until deliverPending runs on the thread that called
 * wrap. On that thread restartComponent and setDirty run it first, so older requests reach the
 * host before the new one.
 */
#include "plugin/vst3/vst3_host_thread_handler.h"

namespace morlane
{
using namespace Steinberg;

Vst3HostThreadHandler* Vst3HostThreadHandler::wrap(Vst::IComponentHandler* hostHandler)
{
    if (hostHandler == nullptr)
        return nullptr;
    // A successful query already adds a reference, so second needs no addRef of its own, unlike
    // hostHandler; the destructor gives both back.
    void* second = nullptr;
    if (hostHandler->queryInterface(Vst::IComponentHandler2::iid, &second) != kResultOk)
        second = nullptr;
    hostHandler->addRef();
    return new Vst3HostThreadHandler(hostHandler, static_cast<Vst::IComponentHandler2*>(second));
}

Vst3HostThreadHandler::Vst3HostThreadHandler(Vst::IComponentHandler* hostHandler, Vst::IComponentHandler2* hostHandler2)
    : host(hostHandler), host2(hostHandler2), hostThread(std::this_thread::get_id())
{
}

Vst3HostThreadHandler::~Vst3HostThreadHandler()
{
    if (host2 != nullptr)
        host2->release();
    host->release();
}

void Vst3HostThreadHandler::deliverPending()
{
    if (!isHostThread())
        return;
    // Taken before they are sent: the host may call the plug-in again meanwhile.
    const bool dirty = pendingDirty.exchange(false);
    // Reading and clearing in one step loses no flag another thread adds meanwhile: it is either
    // in this batch or stays for the next.
    const int32 flags = pendingFlags.exchange(0);
    if (dirty && host2 != nullptr)
        host2->setDirty(true);
    if (flags != 0)
        host->restartComponent(flags);
}

tresult PLUGIN_API Vst3HostThreadHandler::queryInterface(const TUID queryIid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    void* self = nullptr;
    // Both bases derive from FUnknown, so its identity is tied to the IComponentHandler side and
    // each query for it yields the same pointer.
    if (FUnknownPrivate::iidEqual(queryIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(queryIid, Vst::IComponentHandler::iid))
        self = static_cast<Vst::IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(queryIid, Vst::IComponentHandler2::iid) && host2 != nullptr)
        self = static_cast<Vst::IComponentHandler2*>(this);
    if (self == nullptr)
        return host->queryInterface(queryIid, object);
    addRef();
    *object = self;
    return kResultOk;
}

uint32 PLUGIN_API Vst3HostThreadHandler::addRef()
{
    return ++references;
}

uint32 PLUGIN_API Vst3HostThreadHandler::release()
{
    // Kept in a local because the member is gone after delete this.
    const uint32 remaining = --references;
    if (remaining == 0)
        delete this;
    return remaining;
}

tresult PLUGIN_API Vst3HostThreadHandler::beginEdit(Vst::ParamID id)
{
    return host->beginEdit(id);
}

tresult PLUGIN_API Vst3HostThreadHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    return host->performEdit(id, valueNormalized);
}

tresult PLUGIN_API Vst3HostThreadHandler::endEdit(Vst::ParamID id)
{
    return host->endEdit(id);
}

tresult PLUGIN_API Vst3HostThreadHandler::restartComponent(int32 flags)
{
    if (!isHostThread())
    {
        // Flags merge: requests of 4 and 8 made before the next delivery reach the host as one
        // call with 12. The caller gets kResultOk before the host has seen the request.
        pendingFlags.fetch_or(flags);
        return kResultOk;
    }
    deliverPending();
    return host->restartComponent(flags);
}

tresult PLUGIN_API Vst3HostThreadHandler::setDirty(TBool state)
{
    if (host2 == nullptr)
        return kNotImplemented;
    if (!isHostThread())
    {
        // Only "changed" is kept for later (the framework never says anything else).
        if (state)
            pendingDirty.store(true);
        return kResultOk;
    }
    deliverPending();
    return host2->setDirty(state);
}

tresult PLUGIN_API Vst3HostThreadHandler::requestOpenEditor(FIDString name)
{
    return host2 != nullptr ? host2->requestOpenEditor(name) : kNotImplemented;
}

tresult PLUGIN_API Vst3HostThreadHandler::startGroupEdit()
{
    return host2 != nullptr ? host2->startGroupEdit() : kNotImplemented;
}

tresult PLUGIN_API Vst3HostThreadHandler::finishGroupEdit()
{
    return host2 != nullptr ? host2->finishGroupEdit() : kNotImplemented;
}
} // namespace morlane
