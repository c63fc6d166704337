/*
 * Shows a plug-in's LV2 user interface inside a bare X11 window and carries control values between
 * the two. Opening connects to the display, loads the interface's library, creates the parent
 * window, instantiates the interface in it and then sends it the current port values. From then on
 * host changes go in through the port event, and the interface's own changes come back through a
 * static callback that stores them in the same shared vector. Closing undoes only the interface
 * and its parent window; the display connection and the library stay for a later opening and are
 * released on destruction.
 */
#include "lv2_host_window.h"

#include <lv2/instance-access/instance-access.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace
{
// Xlib, opened when a window is shown, so that a host without one never loads it.
struct Xlib
{
    Xlib()
    {
        library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(library, "XCloseDisplay"));
        rootWindow = reinterpret_cast<decltype(rootWindow)>(dlsym(library, "XDefaultRootWindow"));
        createWindow = reinterpret_cast<decltype(createWindow)>(dlsym(library, "XCreateSimpleWindow"));
        destroyWindow = reinterpret_cast<decltype(destroyWindow)>(dlsym(library, "XDestroyWindow"));
        mapWindow = reinterpret_cast<decltype(mapWindow)>(dlsym(library, "XMapWindow"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(library, "XSync"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(dlsym(library, "XSetErrorHandler"));
    }
    bool loaded() const
    {
        // Also covers a failed dlopen: the constructor then returns early and the pointers keep
        // their null initial values.
        return openDisplay && closeDisplay && rootWindow && createWindow && destroyWindow && mapWindow && sync &&
               setErrorHandler;
    }

    // A host's toolkit takes X errors and goes on (Xlib's own handler ends the process); the
    // framework looks up atoms that only a window manager or a toolkit creates, and this host
    // has neither.
    static int ignoreError(Display*, XErrorEvent*) { return 0; }

    void* library = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Window (*rootWindow)(Display*) = nullptr;
    Window (*createWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                           unsigned long) = nullptr;
    int (*destroyWindow)(Display*, Window) = nullptr;
    int (*mapWindow)(Display*, Window) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
};

Xlib& xlib()
{
    // Built on the first call and kept until the process ends, so a failed load is remembered as
    // well and is not tried again.
    static Xlib functions;
    return functions;
}
} // namespace

// The plug-in, instance, URID features and control vector are borrowed and must outlive this
// object; only the symbols are owned.
Lv2HostWindow::Lv2HostWindow(const LilvPlugin* hostedPlugin, LilvInstance* hostedInstance, LV2_URID_Map* uridMap,
                             LV2_URID_Unmap* uridUnmap, std::vector<float>& controlValues,
                             std::vector<std::string> portSymbols)
    : plugin(hostedPlugin), instance(hostedInstance), map(uridMap), unmap(uridUnmap), controls(controlValues),
      symbols(std::move(portSymbols))
{
}

Lv2HostWindow::~Lv2HostWindow()
{
    // The interface's cleanup code lives in the library and its parent window on the display, so
    // this has to come before both are released.
    close();
    if (display != nullptr)
        xlib().closeDisplay(static_cast<Display*>(display));
    if (library != nullptr)
        dlclose(library);
}

bool Lv2HostWindow::open()
{
    if (handle != nullptr)
        return true;
    if (display == nullptr)
    {
        // The null name makes Xlib read DISPLAY. After a failure the display stays null, so the
        // next call tries again.
        if (!xlib().loaded() || (display = xlib().openDisplay(nullptr)) == nullptr)
            return false;
        xlib().setErrorHandler(Xlib::ignoreError);
    }
    auto* x = static_cast<Display*>(display);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    const LilvUI* ui = nullptr;
    // Each pass overwrites the last, so the final interface listed is used; an empty list leaves
    // null.
    LILV_FOREACH(uis, i, uis)
    ui = lilv_uis_get(uis, i);
    if (ui == nullptr)
        return false;
    // These strings and the URI below are copies, which is why the list can be freed before they
    // are used.
    char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
    const std::string uiUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
    if (library == nullptr)
        library = dlopen(binary, RTLD_NOW);
    const auto entry =
        library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor")) : nullptr;
    // The library returns null past its last descriptor, so without a matching URI the loop ends
    // with a null descriptor.
    for (uint32_t i = 0; entry != nullptr && (descriptor = entry(i)) != nullptr; ++i)
        if (uiUri == descriptor->URI)
            break;
    lilv_uis_free(uis);
    if (descriptor == nullptr)
    {
        lilv_free(binary);
        lilv_free(bundle);
        return false;
    }

    parent = xlib().createWindow(x, xlib().rootWindow(x), 0, 0, 900, 420, 0, 0, 0);
    xlib().mapWindow(x, parent);
    // Waits until the server has handled the requests, so the window exists before its id is
    // handed to the plug-in, which may use a connection of its own.
    xlib().sync(x, False);
    const LV2_Feature mapFeature{LV2_URID__map, map}, unmapFeature{LV2_URID__unmap, unmap},
        instanceFeature{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(instance)},
        parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)}, idleFeature{LV2_UI__idleInterface, nullptr};
    // The array ends with null, as LV2 requires. The parent feature carries the window id itself
    // in its pointer, and the idle feature has no data because its presence is the message.
    const LV2_Feature* features[] = {&mapFeature,    &unmapFeature, &instanceFeature,
                                     &parentFeature, &idleFeature,  nullptr};
    LV2UI_Widget widget = nullptr;
    handle = descriptor->instantiate(descriptor, lilv_node_as_uri(lilv_plugin_get_uri(plugin)), bundle, write, this,
                                     &widget, features);
    lilv_free(binary);
    lilv_free(bundle);
    if (handle == nullptr)
        return false;
    idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    // Runs after the handle is set, since telling a port does nothing without one.
    for (uint32_t port = 0; port < symbols.size(); ++port)
        if (!symbols[port].empty())
            tell(port);
    return true;
}

void Lv2HostWindow::close()
{
    if (handle == nullptr)
        return;
    // The interface goes first because its widgets sit inside the parent window, which is
    // destroyed next.
    descriptor->cleanup(handle);
    handle = nullptr;
    xlib().destroyWindow(static_cast<Display*>(display), parent);
    xlib().sync(static_cast<Display*>(display), False);
}

void Lv2HostWindow::tell(uint32_t port)
{
    // Format 0 means a single float. The port must be a valid index into the control values; it
    // isn't checked here.
    if (handle != nullptr && descriptor->port_event != nullptr)
        descriptor->port_event(handle, port, sizeof(float), 0, &controls[port]);
}

void Lv2HostWindow::idle(int times)
{
    // The sleep happens even without an idle interface, so 5 passes take at least 10 ms.
    for (int i = 0; i < times && handle != nullptr; ++i)
    {
        if (idleInterface != nullptr)
            idleInterface->idle(handle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Lv2HostWindow::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                          const void* buffer)
{
    auto& self = *static_cast<Lv2HostWindow*>(const_cast<void*>(controller));
    // The bounds check must precede the symbol lookup: with 7 symbols, port 7 is dropped before
    // indexing. An empty symbol marks a port that isn't a control.
    if (protocol != 0 || size != sizeof(float) || port >= self.symbols.size() || self.symbols[port].empty())
        return;
    self.controls[port] = *static_cast<const float*>(buffer);
    std::cout << "wrote " << self.symbols[port] << "=" << self.controls[port] << std::endl;
}
