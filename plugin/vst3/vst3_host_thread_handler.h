#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivsteditcontroller.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <thread>

namespace morlane
{
// The component handler the framework's edit controller is given in place of
// the host's: it passes everything to the host's handler, but component
// restarts and the project's dirty mark only on the host's own thread, the one
// that handed its handler over, as VST3 hosts expect. While no plug-in window
// is open the framework serves its messages on a thread of its own and now
// and then sends a restart from there; such a request is kept and delivered
// the next time the host calls the plug-in on its thread (deliverPending).
// Edits (begin, perform, end) are passed at once, in the order they come.
class Vst3HostThreadHandler final : public Steinberg::Vst::IComponentHandler, public Steinberg::Vst::IComponentHandler2
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using TUID = Steinberg::TUID;
    using TBool = Steinberg::TBool;

    // A handler in front of the host's (which it keeps a reference to), for
    // the calling thread as the host's thread; one reference for the caller.
    static Vst3HostThreadHandler* wrap(Steinberg::Vst::IComponentHandler* host);

    Vst3HostThreadHandler(const Vst3HostThreadHandler&) = delete;
    Vst3HostThreadHandler& operator=(const Vst3HostThreadHandler&) = delete;

    // On the host's thread: sends what was asked for from elsewhere. Elsewhere: nothing.
    void deliverPending();
    bool isHostThread() const noexcept { return std::this_thread::get_id() == hostThread; }
    bool hasPending() const noexcept { return pendingFlags.load() != 0 || pendingDirty.load(); }

    // FUnknown: the two handler interfaces are this object; any other the host's handler answers.
    tresult PLUGIN_API queryInterface(const TUID queryIid, void** object) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IComponentHandler
    tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    tresult PLUGIN_API restartComponent(int32 flags) override;

    // IComponentHandler2 (offered only when the host's handler has it)
    tresult PLUGIN_API setDirty(TBool state) override;
    tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    tresult PLUGIN_API startGroupEdit() override;
    tresult PLUGIN_API finishGroupEdit() override;

private:
    Vst3HostThreadHandler(Steinberg::Vst::IComponentHandler* host, Steinberg::Vst::IComponentHandler2* host2);
    ~Vst3HostThreadHandler();

    std::atomic<uint32> references{1};
    Steinberg::Vst::IComponentHandler* host;
    Steinberg::Vst::IComponentHandler2* host2;
    const std::thread::id hostThread;
    std::atomic<int32> pendingFlags{0};
    std::atomic<bool> pendingDirty{false};
};
} // namespace morlane
