// Blocks longer than the host announced, sent through the raw VST3 interfaces as
// a careless host would: the plug-in must process them exactly as the same audio
// in small blocks, never write outside the host's buffers, and refuse what makes
// no sense.

#include "support/host/bundle_under_test.h"
#include "support/host/raw_plugin.h"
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
using host::ParameterChanges;
using host::query;
using host::RawPlugin;
using Vst::ProcessContext;

constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr int kChannels = 2;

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

// More buses than the plug-in has, in an oversized block: the host gets silence
// and a refusal, never a partly processed or overrun block.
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
