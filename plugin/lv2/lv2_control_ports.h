#pragma once

#include "engine/parameter_table.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace morlane::lv2
{
// The parameter ports as the instance reads them. A port's value belongs to the host;
// the instance takes it whenever the host changes it, so that changes made elsewhere (the
// plug-in's window, a preset, a restored state) stand until the host moves that control.
// Ports start from the parameters' defaults: a port-only host's other values count from the
// first block. A restored state's values stand against the ports as they were when it was
// restored, or against the defaults where a port was not connected then (sessions of the
// first release stored no port values at all); a port the host sets after that is taken.
class Lv2ControlPorts
{
public:
    Lv2ControlPorts() noexcept;

    void connect(int parameterIndex, const float* port) noexcept;

    // Called when a state is restored (never while a block runs).
    void stateRestored() noexcept;

    // Calls take(parameterIndex, value) for every connected port whose value the host
    // changed since the last reading or the last restored state.
    template <typename Take> void read(Take&& take) noexcept
    {
        for (size_t i = 0; i < ports.size(); ++i)
        {
            if (ports[i] == nullptr)
                continue;
            const float value = *ports[i];
            if (value != last[i].load(std::memory_order_relaxed))
                take(static_cast<int>(i), value);
            last[i].store(value, std::memory_order_relaxed);
        }
    }

    // The port's value at the last reading or restored state (any thread).
    float lastRead(int parameterIndex) const noexcept;

private:
    std::array<const float*, kNumParameters> ports{};
    std::array<std::atomic<float>, kNumParameters> last{};
};
} // namespace morlane::lv2
