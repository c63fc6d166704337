// Blocks longer than the host announced, sent through the raw VST3 interfaces as
// a careless host would: the plug-in must process them exactly as the same audio
// in small blocks, never write outside the host's buffers, and refuse what makes
// no sense.

#include "support/host/bundle_under_test.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/ivstunits.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace Steinberg;
using Vst::ProcessContext;

constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr int kChannels = 2;

// Stack objects handed to the plug-in for one call; never reference counted.
template <typename Interface> class Unshared : public Interface
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class ReadStream final : public Unshared<IBStream>
{
public:
    explicit ReadStream(const juce::MemoryBlock& bytes) : data(bytes) {}

    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = std::min(static_cast<size_t>(numBytes), data.getSize() - position);
        std::memcpy(buffer, static_cast<const char*>(data.getData()) + position, count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(count);
        return kResultTrue;
    }
    tresult PLUGIN_API write(void*, int32, int32*) override { return kNotImplemented; }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        if (mode != kIBSeekSet || pos < 0 || static_cast<size_t>(pos) > data.getSize())
            return kInvalidArgument;
        position = static_cast<size_t>(pos);
        if (result != nullptr)
            *result = pos;
        return kResultTrue;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        *pos = static_cast<int64>(position);
        return kResultTrue;
    }

private:
    const juce::MemoryBlock& data;
    size_t position = 0;
};

class Queue final : public Unshared<Vst::IParamValueQueue>
{
public:
    explicit Queue(Vst::ParamID parameter) : id(parameter) {}

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32 offset, Vst::ParamValue value, int32& index) override
    {
        index = getPointCount();
        points.emplace_back(offset, value);
        return kResultTrue;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

class ParameterChanges final : public Unshared<Vst::IParameterChanges>
{
public:
    ParameterChanges() { queues.reserve(64); }

    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i].getParameterId() == id)
            {
                index = static_cast<int32>(i);
                return &queues[i];
            }
        if (queues.size() == queues.capacity())
            return nullptr;
        index = getParameterCount();
        return &queues.emplace_back(id);
    }

private:
    std::vector<Queue> queues;
};

// Channels with a guard zone before and after each, filled with a sentinel the
// plug-in never produces.
class GuardedChannels
{
public:
    static constexpr int kGuard = 256;
    static constexpr float kSentinel = -1234.5f;

    explicit GuardedChannels(int samplesPerChannel)
        : samples(samplesPerChannel), storage(static_cast<size_t>(kChannels * (samples + 2 * kGuard)), kSentinel)
    {
        for (int c = 0; c < kChannels; ++c)
            pointers[c] = storage.data() + c * (samples + 2 * kGuard) + kGuard;
    }

    float** channels() { return pointers; }
    float* channel(int c) { return pointers[c]; }

    bool guardsIntact() const
    {
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < kGuard; ++i)
                if (pointers[c][-1 - i] != kSentinel || pointers[c][samples + i] != kSentinel)
                    return false;
        return true;
    }

private:
    int samples;
    std::vector<float> storage;
    float* pointers[kChannels] = {};
};

float signal(int channel, int64 position)
{
    const double t = static_cast<double>(position) / kRate;
    return static_cast<float>(0.5 * std::sin(juce::MathConstants<double>::twoPi * (220.0 + 110.0 * channel) * t) +
                              0.2 * std::sin(juce::MathConstants<double>::twoPi * 3.0 * t));
}

// A host playing from `position` at 120 bpm in 4/4, with every time field valid.
ProcessContext playingAt(int64 position)
{
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kSystemTimeValid | ProcessContext::kContTimeValid |
                    ProcessContext::kProjectTimeMusicValid | ProcessContext::kBarPositionValid |
                    ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    context.sampleRate = kRate;
    context.projectTimeSamples = position;
    context.continousTimeSamples = position;
    context.systemTime = std::llround(static_cast<double>(position) * 1.0e9 / kRate);
    context.projectTimeMusic = static_cast<double>(position) / kRate * kTempo / 60.0;
    context.barPositionMusic = std::floor(context.projectTimeMusic / 4.0) * 4.0;
    context.tempo = kTempo;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    return context;
}

// The first pattern eight steps long, its levels uneven, so the output follows
// the transport closely.
juce::MemoryBlock unevenPatternState()
{
    const float levels[] = {1.0f, 0.2f, 0.7f, 0.0f, 0.9f, 0.4f, 0.6f, 0.1f};
    juce::XmlElement root("Morlane");
    auto* pattern = root.createNewChildElement("Sequencer")->createNewChildElement("Pattern");
    pattern->setAttribute("id", 0);
    pattern->setAttribute("length", 8);
    auto* lane = pattern->createNewChildElement("LANE");
    lane->setAttribute("id", 0);
    for (int s = 0; s < 8; ++s)
    {
        auto* step = lane->createNewChildElement("STEP");
        step->setAttribute("id", s);
        step->setAttribute("value", levels[s]);
    }
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(root, chunk);
    return chunk;
}

template <typename Interface> Interface* query(FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

std::string classIdOf(IPluginFactory& factory, const char* category)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info;
        if (factory.getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, category) == 0)
            return std::string(info.cid, sizeof(TUID));
    }
    return {};
}

// The virtual size of this process in bytes.
double virtualSize()
{
    unsigned long pages = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(file, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(file);
    }
    return static_cast<double>(pages) * 4096.0;
}

// One plug-in instance driven through its raw interfaces: component and
// controller created from the module's factory and connected, then processing
// set up with the host's announced maximum block, active and processing.
class RawPlugin
{
public:
    RawPlugin() = default;
    RawPlugin(const RawPlugin&) = delete;
    RawPlugin& operator=(const RawPlugin&) = delete;

    ~RawPlugin()
    {
        if (processing)
            processor->setProcessing(false);
        if (active)
            component->setActive(false);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        for (FUnknown* object : std::initializer_list<FUnknown*>{componentPoint, controllerPoint, processor})
            if (object != nullptr)
                object->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    // Creates, connects and initialises both halves, without setting processing up.
    bool create(IPluginFactory& factory)
    {
        const auto componentID = classIdOf(factory, kVstAudioEffectClass);
        const auto controllerID = classIdOf(factory, kVstComponentControllerClass);
        if (componentID.empty() || controllerID.empty())
            return false;
        factory.createInstance(componentID.data(), Vst::IComponent::iid, reinterpret_cast<void**>(&component));
        factory.createInstance(controllerID.data(), Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
        if (component == nullptr || controller == nullptr)
            return false;
        if (component->initialize(nullptr) != kResultOk || controller->initialize(nullptr) != kResultOk)
            return false;
        processor = query<Vst::IAudioProcessor>(component);
        componentPoint = query<Vst::IConnectionPoint>(component);
        controllerPoint = query<Vst::IConnectionPoint>(controller);
        if (processor == nullptr || componentPoint == nullptr || controllerPoint == nullptr)
            return false;
        return componentPoint->connect(controllerPoint) == kResultOk &&
               controllerPoint->connect(componentPoint) == kResultOk;
    }

    bool start(int32 maxSamplesPerBlock)
    {
        component->activateBus(Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, kRate};
        if (processor->setupProcessing(setup) != kResultOk)
            return false;
        active = component->setActive(true) == kResultOk;
        processing = active && processor->setProcessing(true) == kResultOk;
        return processing;
    }

    // The controller's ID of the parameter with this title.
    Vst::ParamID parameterID(const juce::String& title) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info{};
            controller->getParameterInfo(i, info);
            if (juce::String(juce::CharPointer_UTF16(
                    reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.title))) == title)
                return info.id;
        }
        return Vst::kNoParamId;
    }

    bool setState(const juce::MemoryBlock& chunk)
    {
        ReadStream stream(chunk);
        return component->setState(&stream) == kResultOk;
    }

    tresult process(int32 numSamples, float** in, float** out, ProcessContext* context,
                    Vst::IParameterChanges* changes = nullptr)
    {
        Vst::AudioBusBuffers inputs;
        inputs.numChannels = kChannels;
        inputs.channelBuffers32 = in;
        Vst::AudioBusBuffers outputs;
        outputs.numChannels = kChannels;
        outputs.channelBuffers32 = out;
        ParameterChanges outputChanges;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputs;
        data.outputs = &outputs;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = &outputChanges;
        data.processContext = context;
        return processor->process(data);
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;

private:
    bool active = false;
    bool processing = false;
};

class BlockSizeGuard : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(module.factory(), nullptr) << module.error(); }

    // An instance created, connected and processing, the host having announced `maxBlock`.
    void open(RawPlugin& plugin, int32 maxBlock)
    {
        ASSERT_TRUE(plugin.create(*module.factory()));
        ASSERT_TRUE(plugin.start(maxBlock));
    }

    host::Vst3Module module{host::bundleUnderTest()};
};

TEST_F(BlockSizeGuard, EveryInterfaceOfTheComponentLeadsBackToOneObject)
{
    RawPlugin plugin;
    ASSERT_TRUE(plugin.create(*module.factory()));
    FUnknown* identity = query<FUnknown>(plugin.component);
    ASSERT_NE(identity, nullptr);

    const struct
    {
        const char* name;
        const FUID& iid;
    } interfaces[] = {{"IPluginBase", IPluginBase::iid},
                      {"IComponent", Vst::IComponent::iid},
                      {"IAudioProcessor", Vst::IAudioProcessor::iid},
                      {"IUnitInfo", Vst::IUnitInfo::iid},
                      {"IConnectionPoint", Vst::IConnectionPoint::iid},
                      {"IProcessContextRequirements", Vst::IProcessContextRequirements::iid}};
    for (const auto& from : interfaces)
    {
        void* object = nullptr;
        ASSERT_EQ(plugin.component->queryInterface(from.iid, &object), kResultOk) << from.name;
        auto* unknown = static_cast<FUnknown*>(object);
        // Every interface reached from this one, the processor included, is the same object's.
        for (const auto& to : interfaces)
        {
            void* other = nullptr;
            ASSERT_EQ(unknown->queryInterface(to.iid, &other), kResultOk) << from.name << " -> " << to.name;
            FUnknown* otherIdentity = query<FUnknown>(static_cast<FUnknown*>(other));
            EXPECT_EQ(otherIdentity, identity) << from.name << " -> " << to.name;
            otherIdentity->release();
            static_cast<FUnknown*>(other)->release();
        }
        unknown->release();
    }
    identity->release();

    // The controller found the framework's processor behind the connection point:
    // it publishes the plug-in's parameters without any message from the host.
    EXPECT_GE(plugin.controller->getParameterCount(), 7);
    EXPECT_NE(plugin.parameterID("Envelope Depth"), Vst::kNoParamId);
    EXPECT_NE(plugin.component->getBusCount(Vst::kAudio, Vst::kOutput), 0);
}

// The host announces 64 samples, then sends 20 000 and 100 000 in one block each
// while its transport plays. The output must be what the same audio gives in
// blocks of 64, with the same depth change at the start.
TEST_F(BlockSizeGuard, OversizedBlocksSoundAsTheSameAudioInSmallBlocks)
{
    const int32 sizes[] = {20000, 100000};
    const int total = 120000;
    const int64 start = 12345;
    const juce::MemoryBlock state = unevenPatternState();

    auto renderInto =
        [&](RawPlugin& plugin, const std::vector<int32>& blocks, std::vector<float>* output, bool* guardsIntact)
    {
        ASSERT_TRUE(plugin.setState(state));
        const Vst::ParamID depth = plugin.parameterID("Envelope Depth");
        ASSERT_NE(depth, Vst::kNoParamId);
        int64 position = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const int32 n = blocks[b];
            GuardedChannels in(n);
            GuardedChannels out(n);
            for (int c = 0; c < kChannels; ++c)
                for (int i = 0; i < n; ++i)
                    in.channel(c)[i] = signal(c, position + i);
            ParameterChanges changes;
            if (b == 0)
            {
                int32 index = 0;
                changes.addParameterData(depth, index)->addPoint(0, 0.75, index);
            }
            ProcessContext context = playingAt(start + position);
            ASSERT_EQ(plugin.process(n, in.channels(), out.channels(), &context, &changes), kResultOk);
            *guardsIntact = *guardsIntact && in.guardsIntact() && out.guardsIntact();
            for (int c = 0; c < kChannels; ++c)
                std::copy(out.channel(c), out.channel(c) + n, output[c].begin() + position);
            position += n;
        }
    };

    std::vector<int32> smallBlocks(static_cast<size_t>(total / 64), 64);
    RawPlugin reference;
    open(reference, 64);
    std::vector<float> expected[kChannels] = {std::vector<float>(total), std::vector<float>(total)};
    bool referenceGuards = true;
    renderInto(reference, smallBlocks, expected, &referenceGuards);

    RawPlugin plugin;
    open(plugin, 64);
    std::vector<float> actual[kChannels] = {std::vector<float>(total), std::vector<float>(total)};
    bool guardsIntact = true;
    renderInto(plugin, {sizes[0], sizes[1]}, actual, &guardsIntact);

    EXPECT_TRUE(guardsIntact) << "the plug-in wrote outside the host's buffers";
    float largestChange = 0.0f;
    int mismatches = 0;
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < total; ++i)
        {
            largestChange = std::max(largestChange, std::abs(expected[c][static_cast<size_t>(i)] - signal(c, i)));
            if (std::abs(actual[c][static_cast<size_t>(i)] - expected[c][static_cast<size_t>(i)]) > 1.0e-5f &&
                mismatches++ < 5)
                ADD_FAILURE() << "channel " << c << " sample " << i << ": " << actual[c][static_cast<size_t>(i)]
                              << " instead of " << expected[c][static_cast<size_t>(i)];
        }
    EXPECT_EQ(mismatches, 0);
    // The comparison means something only if the pattern and depth shape the audio.
    EXPECT_GT(largestChange, 0.3f);
}

// A host announcing the largest block it can name must not make the plug-in
// reserve memory for it; the plug-in just works, in pieces.
TEST_F(BlockSizeGuard, AbsurdAnnouncedMaximumNeedsNoAbsurdMemory)
{
    RawPlugin plugin;
    ASSERT_TRUE(plugin.create(*module.factory()));
    const double before = virtualSize();
    ASSERT_TRUE(plugin.start(std::numeric_limits<int32>::max()));
    EXPECT_LT(virtualSize() - before, 1024.0 * 1024.0 * 1024.0);

    const int32 n = 100000;
    GuardedChannels in(n);
    GuardedChannels out(n);
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < n; ++i)
            in.channel(c)[i] = signal(c, i);
    ProcessContext context = playingAt(0);
    ASSERT_EQ(plugin.process(n, in.channels(), out.channels(), &context), kResultOk);
    EXPECT_TRUE(out.guardsIntact());
    // The default pattern at the default depth passes the audio unchanged.
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out.channel(c)[i], in.channel(c)[i]) << c << " " << i;
}

TEST_F(BlockSizeGuard, SampleCountsThatAreNotBlocks)
{
    RawPlugin plugin;
    open(plugin, 64);
    const struct
    {
        const char* name;
        int32 numSamples;
        tresult result;
    } cases[] = {{"minus one", -1, kInvalidArgument},
                 {"most negative", std::numeric_limits<int32>::min(), kInvalidArgument},
                 {"zero", 0, kResultOk}};
    for (const auto& c : cases)
    {
        GuardedChannels in(64);
        GuardedChannels out(64);
        ProcessContext context = playingAt(0);
        EXPECT_EQ(plugin.process(c.numSamples, in.channels(), out.channels(), &context), c.result) << c.name;
        // Nothing processed: the output still holds the sentinel everywhere.
        EXPECT_EQ(out.channel(0)[0], GuardedChannels::kSentinel) << c.name;
        EXPECT_TRUE(out.guardsIntact()) << c.name;
    }

    // A parameter flush: no samples and no buses.
    Vst::ProcessData flush;
    EXPECT_EQ(plugin.processor->process(flush), kResultOk);
}

// More buses than a split block can describe: the host gets silence and a
// refusal, never a partly processed or overrun block.
TEST_F(BlockSizeGuard, OversizedBlockBeyondTheSplitCapacityIsSilenced)
{
    RawPlugin plugin;
    open(plugin, 64);
    const int32 n = 20000;
    GuardedChannels in(n);
    GuardedChannels out(n);
    for (int c = 0; c < kChannels; ++c)
        std::fill(in.channel(c), in.channel(c) + n, 0.5f);

    Vst::AudioBusBuffers inputs;
    inputs.numChannels = kChannels;
    inputs.channelBuffers32 = in.channels();
    Vst::AudioBusBuffers outputs[40];
    outputs[0].numChannels = kChannels;
    outputs[0].channelBuffers32 = out.channels();
    Vst::ProcessData data;
    data.numSamples = n;
    data.numInputs = 1;
    data.numOutputs = 40;
    data.inputs = &inputs;
    data.outputs = outputs;
    EXPECT_EQ(plugin.processor->process(data), kResultFalse);
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(out.channel(c)[i], 0.0f) << c << " " << i;
    EXPECT_TRUE(out.guardsIntact());
}
} // namespace
