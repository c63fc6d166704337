#pragma once

#include "plugin/shell/plugin_message_thread.h"
#include "plugin/vst3/vst3_instance.h"
#include "plugin/vst3/vst3_types.h"

#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <public.sdk/source/common/pluginview.h>

#include <cstring>
#include <memory>

namespace morlane
{
class Vst3Controller;

// The plug-in's window in a VST3 host: the editor embedded in the host's X11 parent
// window, which opens the display connection. While attached, the host's run loop drives
// it every kTickMilliseconds: the framework's messages (events, timers, asynchronous
// updates) run on the host's thread and the parameters' listeners hear of the host's
// values. Its size is the editor's (the user's scale) times the host's content scale; the
// host is asked to follow changes. It keeps its controller as long as it lives.
class Vst3View final : public Steinberg::CPluginView,
                       public Steinberg::IPlugViewContentScaleSupport,
                       public Steinberg::Linux::ITimerHandler
{
public:
    static constexpr int kTickMilliseconds = 10;

    Vst3View(Vst3Instance& owner, Vst3Controller& editController);

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        return type != nullptr && std::strcmp(type, Steinberg::kPlatformTypeX11EmbedWindowID) == 0
                   ? Steinberg::kResultTrue
                   : Steinberg::kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;
    void PLUGIN_API onTimer() override;

    OBJ_METHODS(Vst3View, CPluginView)
    DEFINE_INTERFACES
    DEF_INTERFACE(IPlugViewContentScaleSupport)
    DEF_INTERFACE(ITimerHandler)
    END_DEFINE_INTERFACES(CPluginView)
    REFCOUNT_METHODS(CPluginView)

private:
    class Window;

    ~Vst3View() override;
    // The window's size in the host's pixels, with or without a window.
    Steinberg::ViewRect wantedSize();
    void tellHostSize();

    Vst3Instance::Ptr instance;
    Steinberg::IPtr<Vst3Controller> controller;
    juce::SharedResourcePointer<PluginMessageThread> messages;
    std::unique_ptr<PluginMessageThread::HostRunsMessages> hostRunsMessages;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
    std::unique_ptr<Window> window;
    float contentScale = 1.0f;
};
} // namespace morlane
