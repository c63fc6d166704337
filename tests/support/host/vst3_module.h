#pragma once

#include <juce_core/juce_core.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

namespace host
{
// The module opened by hand, the way a host's scanner does: dlopen, ModuleEntry,
// GetPluginFactory. Gives the raw factory and class information.
class Vst3Module
{
public:
    explicit Vst3Module(const juce::File& bundle);
    ~Vst3Module();

    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    juce::String error() const { return problem; }

    struct ClassInfo
    {
        std::string classID; // 32 hex digits, most significant byte first
        int cardinality = 0;
        std::string category, name, subCategories, vendor, version, sdkVersion;
        unsigned int classFlags = 0;
    };
    std::vector<ClassInfo> classes() const;

    static std::string hexOf(const Steinberg::TUID id);

private:
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    juce::String problem;
};
} // namespace host
