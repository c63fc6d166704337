/*
 * Stands in for another audio device type that it makes through a factory, on the first scan or
 * anew for each one. A scan stores the device names and the preferred defaults, and the name
 * lookups answer from that copy. Creating devices and finding their index go to the inner type,
 * whose list changes are passed on to this object's own listeners. It must be scanned before it
 * can offer or create anything.
 */
#include "standalone/rescanning_device_type.h"

namespace morlane
{
RescanningDeviceType::RescanningDeviceType(const juce::String& name, Factory factory, bool makeAnewForEachScan,
                                           Preferred preferredNames)
    : juce::AudioIODeviceType(name), make(std::move(factory)), makeAnew(makeAnewForEachScan),
      preferred(std::move(preferredNames))
{
}

RescanningDeviceType::~RescanningDeviceType()
{
    // The inner type is still alive here and would otherwise keep a pointer to a listener being
    // destroyed.
    if (type != nullptr)
        type->removeListener(this);
}

void RescanningDeviceType::scanForDevices()
{
    if (type == nullptr || makeAnew)
    {
        if (type != nullptr)
            type->removeListener(this);
        // The old type goes first: the framework's ALSA type resets the
        // library's message handler when it goes, the new one sets it again.
        type.reset();
        type = make();
        if (type == nullptr)
            return;
        type->addListener(this);
    }
    type->scanForDevices();
    // Asked again at each scan, so the defaults can change along with the devices.
    if (preferred != nullptr)
        std::tie(preferredOutput, preferredInput) = preferred();

    outputs = type->getDeviceNames(false);
    inputs = type->getDeviceNames(true);
}

juce::StringArray RescanningDeviceType::getDeviceNames(bool wantInputNames) const
{
    return wantInputNames ? inputs : outputs;
}

int RescanningDeviceType::getDefaultDeviceIndex(bool forInput) const
{
    const auto& names = forInput ? inputs : outputs;
    // A preferred name counts only if the last scan listed it. Otherwise the inner type's default
    // applies, or -1 before there is one.
    if (const int index = names.indexOf(forInput ? preferredInput : preferredOutput); index >= 0)
        return index;
    return type != nullptr ? type->getDefaultDeviceIndex(forInput) : -1;
}

int RescanningDeviceType::getIndexOfDevice(juce::AudioIODevice* device, bool asInput) const
{
    return type != nullptr ? type->getIndexOfDevice(device, asInput) : -1;
}

bool RescanningDeviceType::hasSeparateInputsAndOutputs() const
{
    // Answers true until an inner type exists.
    return type == nullptr || type->hasSeparateInputsAndOutputs();
}

juce::AudioIODevice* RescanningDeviceType::createDevice(const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName)
{
    return type != nullptr ? type->createDevice(outputDeviceName, inputDeviceName) : nullptr;
}

void RescanningDeviceType::audioDeviceListChanged()
{
    callDeviceChangeListeners();
}
} // namespace morlane
