// The LV2 entry points: the plug-in's descriptor (ports, run, state) and its window's.

#include "plugin/lv2/lv2_plugin_instance.h"
#include "plugin/lv2/lv2_ports.h"
#include "plugin/lv2/lv2_window.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <iterator>

namespace
{
using morlane::lv2::Lv2PluginInstance;
using morlane::lv2::Lv2Window;

// Walks the list up to its null end and returns the data of the first feature with this URI. Null
// can mean no list, no such feature or a feature without data; callers treat all three as absent.
const void* featureData(const LV2_Feature* const* features, const char* uri)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0)
            return (*feature)->data;
    return nullptr;
}

// The handle must be the pointer that instantiation returned; nothing checks it. The window's
// creation uses this too, on the pointer it gets through instance access.
Lv2PluginInstance& instanceOf(LV2_Handle handle)
{
    return *static_cast<Lv2PluginInstance*>(handle);
}

const LV2_State_Interface stateInterface{
    [](LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t, const LV2_Feature* const*)
    { return instanceOf(handle).save(store, state); },
    [](LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t,
       const LV2_Feature* const*) { return instanceOf(handle).restore(retrieve, state); }};

// The plug-in and the sidechain plug-in: the same instance (a host connects the sidechain
// ports of the second only).
constexpr LV2_Descriptor pluginDescriptor(const char* uri)
{
    // The entries are positional and follow LV2_Descriptor: instantiate, connect, activate, run,
    // deactivate, cleanup, extension data. The lambdas capture nothing, which lets them become
    // plain C function pointers. Deactivating does nothing, and the instance lives until cleanup
    // deletes it.
    return {uri,
            [](const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle
            { return new Lv2PluginInstance(sampleRate, features); },
            [](LV2_Handle handle, uint32_t port, void* data) { instanceOf(handle).connect(port, data); },
            [](LV2_Handle handle) { instanceOf(handle).activate(); },
            [](LV2_Handle handle, uint32_t samples) { instanceOf(handle).run(samples); },
            [](LV2_Handle) {},
            [](LV2_Handle handle) { delete static_cast<Lv2PluginInstance*>(handle); },
            [](const char* extension) -> const void*
            { return std::strcmp(extension, LV2_STATE__interface) == 0 ? &stateInterface : nullptr; }};
}

// The position here is the index hosts ask for: 0 is the plug-in, 1 the sidechain plug-in.
const LV2_Descriptor pluginDescriptors[] = {pluginDescriptor(morlane::lv2::kPluginUri),
                                            pluginDescriptor(morlane::lv2::kSidechainPluginUri)};

Lv2Window& windowOf(LV2UI_Handle handle)
{
    return *static_cast<Lv2Window*>(handle);
}

// The value idle() returns goes straight to the host, which takes anything but zero as a sign that
// the window has closed.
const LV2UI_Idle_Interface idleInterface{[](LV2UI_Handle handle) { return windowOf(handle).idle(); }};

constexpr LV2UI_Descriptor windowDescriptor(const char* uri)
{
    return {uri,
            [](const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
               LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
            {
                // The casts drop the const that featureData adds, since the window works on the
                // live instance.
                auto* instance = const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI));
                auto* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
                // Returning null tells the host that no window could be made. Resizing is optional
                // and so looked up after this test; the window may receive a null resize.
                if (instance == nullptr || parent == nullptr || widget == nullptr)
                    return nullptr;
                const auto* resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
                auto* window = new Lv2Window(instanceOf(instance), parent, write, controller, resize);
                *widget = window->widget();
                // This pointer is the handle for the later calls, and the host ends its life
                // through the cleanup entry below.
                return window;
            },
            [](LV2UI_Handle handle) { delete static_cast<Lv2Window*>(handle); },
            [](LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
            { windowOf(handle).portEvent(port, size, format, buffer); },
            [](const char* extension) -> const void*
            { return std::strcmp(extension, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr; }};
}

const LV2UI_Descriptor windowDescriptors[] = {windowDescriptor(morlane::lv2::kWindowUri),
                                              windowDescriptor(morlane::lv2::kSidechainWindowUri)};
} // namespace

// Hosts count up from 0 until they get null: here 0 and 1 give descriptors and 2 ends the search.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index < std::size(pluginDescriptors) ? &pluginDescriptors[index] : nullptr;
}

// Counts like lv2_descriptor, over the two windows; the descriptors are static, so the host must
// not free them.
LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index < std::size(windowDescriptors) ? &windowDescriptors[index] : nullptr;
}
