/*
 * Forwards the framework's state calls to the instance core.
 */
#include "support/state/bare_instance.h"

namespace testing_support
{
// AudioProcessor is the first base, so it is already built when the core receives it.
BareInstance::BareInstance() : morlane::InstanceCore(static_cast<juce::AudioProcessor&>(*this)) {}

BareInstance::~BareInstance() = default;

void BareInstance::getStateInformation(juce::MemoryBlock& destData)
{
    writeState(destData);
}

void BareInstance::setStateInformation(const void* data, int sizeInBytes)
{
    restoreState(data, sizeInBytes);
}
} // namespace testing_support
