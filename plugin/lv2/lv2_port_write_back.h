#pragma once

#include "engine/parameter_table.h"

#include <array>
#include <atomic>

namespace morlane::lv2
{
// What the plug-in's window writes to the host's parameter ports: the changes made inside
// the plug-in (in its window, by a preset it loads, a restored state the host's ports do
// not hold), never a value the host set. A change waits until the window writes it; a newer
// value from the host (a port it moved, a patch:Set) voids it, so the host's controls and
// automation win. A value the window wrote is not taken again as the host's when the port
// comes back with it. The host may leave the plug-in unrun for long (a stopped transport),
// so nothing here waits for a block.
class Lv2PortWriteBack
{
public:
    Lv2PortWriteBack() noexcept;

    // The parameter changed inside the plug-in. Any thread.
    void changedInPlugin(int index) noexcept;
    // The instance took the host's value for the parameter, or a restored state holds what
    // the host's port holds.
    void setByHost(int index) noexcept;
    // The host tells the window the port's value. It is news when the instance has not read
    // it from the port (lastRead): a change waiting then is older, and is dropped.
    void hostTold(int index, float value, float lastRead) noexcept;

    // Whether a change of the parameter waits to be written; it is written only once.
    bool takeWaiting(int index) noexcept;
    // The window wrote the value to the port.
    void written(int index, float value) noexcept;
    // Whether the port's new value is the one the window wrote last: the plug-in's own
    // change come back, not the host's. Audio thread; the next value is the host's again.
    bool isOwnValueBack(int index, float portValue) noexcept;

private:
    std::array<std::atomic<bool>, kNumParameters> waiting{};
    std::array<std::atomic<float>, kNumParameters> lastWritten{};
};
} // namespace morlane::lv2
