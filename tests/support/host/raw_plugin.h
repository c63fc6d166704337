#pragma once

#include <juce_core/juce_core.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#pragma GCC diagnostic pop

#include <string>
#include <utility>
#include <vector>

// A host's side of the raw VST3 interfaces, for tests and benchmarks that drive
// the built module as a careless or a careful host would.
namespace host
{
// Stack objects handed to the plug-in for one call; never reference counted.
template <typename Interface> class Unshared : public Interface
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// A stream over bytes the host holds: read from, or written to.
class MemoryStream final : public Unshared<Steinberg::IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream(const juce::MemoryBlock& bytes) : data(bytes) {}

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    juce::MemoryBlock data;

private:
    size_t position = 0;
};

class Queue final : public Unshared<Steinberg::Vst::IParamValueQueue>
{
public:
    explicit Queue(Steinberg::Vst::ParamID parameter) : id(parameter) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

class ParameterChanges final : public Unshared<Steinberg::Vst::IParameterChanges>
{
public:
    ParameterChanges() { queues.reserve(64); }

    // One point at offset 0.
    void set(Steinberg::Vst::ParamID id, double value);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    std::vector<Queue> queues;
};

// The host's events for one block, in the order they were added.
class EventList final : public Unshared<Steinberg::Vst::IEventList>
{
public:
    EventList() { events.reserve(256); }

    // A note on (velocity 0 to 1) or off on the event bus, at the block's sample offset.
    void note(Steinberg::int32 offset, Steinberg::int16 pitch, float velocity, bool on = true);

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& event) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& event) override;

private:
    std::vector<Steinberg::Vst::Event> events;
};

template <typename Interface> Interface* query(Steinberg::FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(Interface::iid, &result) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

// The class ID of the factory's first class of the category, or empty.
std::string classIdOf(Steinberg::IPluginFactory& factory, const char* category);

// One plug-in instance driven through its raw interfaces: component and
// controller created from the module's factory and connected, then processing
// set up with the host's announced maximum block, active and processing.
class RawPlugin
{
public:
    RawPlugin() = default;
    RawPlugin(const RawPlugin&) = delete;
    RawPlugin& operator=(const RawPlugin&) = delete;
    ~RawPlugin();

    // Creates, connects and initialises both halves, without setting processing up.
    bool create(Steinberg::IPluginFactory& factory);
    // Activates the main buses, sets processing up, activates and starts processing.
    bool start(Steinberg::int32 maxSamplesPerBlock, double sampleRate = 48000.0);

    // The controller's ID of the parameter with this title.
    Steinberg::Vst::ParamID parameterID(const juce::String& title) const;

    bool setState(const juce::MemoryBlock& chunk);
    juce::MemoryBlock getState();

    // One block on one input and one output bus of `channels` channels each, with the
    // host's parameter changes and events; what the plug-in changes goes to outputChanges.
    Steinberg::tresult process(Steinberg::int32 numSamples, float** in, float** out,
                               Steinberg::Vst::ProcessContext* context,
                               Steinberg::Vst::IParameterChanges* changes = nullptr, int channels = 2,
                               Steinberg::Vst::IEventList* events = nullptr,
                               Steinberg::Vst::IParameterChanges* outputChanges = nullptr);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;

private:
    bool active = false;
    bool processing = false;
};
} // namespace host
