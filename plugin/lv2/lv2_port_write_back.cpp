/*
 * Holds two atomic slots per parameter, a waiting flag and the value last written, and reads each
 * by exchange, so that a change is taken once and a written value is recognised once.
 */
#include "plugin/lv2/lv2_port_write_back.h"

#include <limits>

namespace morlane::lv2
{
namespace
{
constexpr float kNothingWritten = std::numeric_limits<float>::quiet_NaN();

size_t at(int index) noexcept
{
    return static_cast<size_t>(index);
}
} // namespace

Lv2PortWriteBack::Lv2PortWriteBack() noexcept
{
    for (auto& value : lastWritten)
        value.store(kNothingWritten);
}

void Lv2PortWriteBack::changedInPlugin(int index) noexcept
{
    if (index >= 0 && index < kNumParameters)
        waiting[at(index)].store(true);
}

void Lv2PortWriteBack::setByHost(int index) noexcept
{
    waiting[at(index)].store(false);
}

void Lv2PortWriteBack::hostTold(int index, float value, float lastRead) noexcept
{
    if (value != lastRead)
        waiting[at(index)].store(false);
}

bool Lv2PortWriteBack::takeWaiting(int index) noexcept
{
    return waiting[at(index)].exchange(false);
}

void Lv2PortWriteBack::written(int index, float value) noexcept
{
    lastWritten[at(index)].store(value);
}

bool Lv2PortWriteBack::isOwnValueBack(int index, float portValue) noexcept
{
    // NaN equals nothing, not even itself, so with no written value remembered the comparison
    // fails and the port's value counts as the host's.
    return lastWritten[at(index)].exchange(kNothingWritten) == portValue;
}
} // namespace morlane::lv2
