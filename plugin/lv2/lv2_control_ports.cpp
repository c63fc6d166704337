/*
 * Remembers for each parameter the port value last seen, so that read() in the header reports just
 * what the host has moved since; connecting a port leaves that memory alone, while a restored
 * state resets it.
 */
#include "plugin/lv2/lv2_control_ports.h"

namespace morlane::lv2
{
Lv2ControlPorts::Lv2ControlPorts() noexcept
{
    for (size_t i = 0; i < last.size(); ++i)
        last[i] = kParameterTable[i].defaultValue;
}

void Lv2ControlPorts::connect(int parameterIndex, const float* port) noexcept
{
    if (parameterIndex >= 0 && parameterIndex < kNumParameters)
        ports[static_cast<size_t>(parameterIndex)] = port;
}

void Lv2ControlPorts::stateRestored() noexcept
{
    for (size_t i = 0; i < ports.size(); ++i)
        last[i] = ports[i] != nullptr ? *ports[i] : kParameterTable[i].defaultValue;
}

float Lv2ControlPorts::lastRead(int parameterIndex) const noexcept
{
    // The index must lie between 0 and kNumParameters - 1.
    return last[static_cast<size_t>(parameterIndex)].load(std::memory_order_relaxed);
}
} // namespace morlane::lv2
