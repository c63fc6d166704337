#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstparameterchanges.h>
#pragma GCC diagnostic pop

namespace morlane
{
// A list of parameter changes with room for a fixed number of parameters and
// one point each (the last one added), as the VST3 interfaces describe them:
// what the plug-in's own VST3 layer hands the framework's wrapper and takes
// back from it. Never allocates; not reference counted (it lives on the stack
// or in its owner for the length of one call). One thread at a time.
class Vst3ParameterChangeList final : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int kCapacity = 16;

    void clear() noexcept { count = 0; }
    // Sets the parameter's one point (offset 0); false when the list is full.
    bool set(Steinberg::Vst::ParamID id, double value) noexcept;

    // IParameterChanges
    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queryIid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override { return hasPoint ? 1 : 0; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& pointValue) override;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue pointValue,
                                               Steinberg::int32& index) override;

        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queryIid, void** object) override;
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::Vst::ParamID id = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        bool hasPoint = false;
    };

    Queue queues[kCapacity];
    Steinberg::int32 count = 0;
};
} // namespace morlane
