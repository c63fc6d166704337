#pragma once

#include <lilv/lilv.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

// The plug-in's window as the headless LV2 host shows it: inside a window of the host's own
// on DISPLAY (the display library is loaded only then), told every control port's value when
// it opens and whenever the host changes one, its idle function called as hosts call it.
// The values it writes go into the host's control ports, each printed as "wrote ID=VALUE".
class Lv2HostWindow
{
public:
    // controls: the host's control port values, by port index (the window writes into them);
    // symbols: the ports' symbols, by index (empty for ports that are not control ports).
    Lv2HostWindow(const LilvPlugin* plugin, LilvInstance* instance, LV2_URID_Map* map, LV2_URID_Unmap* unmap,
                  std::vector<float>& controls, std::vector<std::string> symbols);
    ~Lv2HostWindow();

    // Opens the window (false when it cannot) and tells it every control port's value.
    bool open();
    void close();
    bool isOpen() const { return handle != nullptr; }
    // The host changed a control port: the window is told.
    void tell(uint32_t port);
    // Calls the window's idle function `times` times, a few milliseconds apart.
    void idle(int times);

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);

    const LilvPlugin* plugin;
    LilvInstance* instance;
    LV2_URID_Map* map;
    LV2_URID_Unmap* unmap;
    std::vector<float>& controls;
    std::vector<std::string> symbols;

    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    void* display = nullptr;
    unsigned long parent = 0;
};
