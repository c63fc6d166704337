// The plug-in's own VST3 audio path, driven through the raw VST3 interfaces:
// it must apply what a host sends (parameter changes, bypass, transport, bus
// layouts) as the framework's wrapper does, whatever buffers the host hands it.

#include "support/host/bundle_under_test.h"
#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/vstspeaker.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using host::ParameterChanges;
using host::RawPlugin;

// The block length throughout: the instances are started with it, and the buffers, signal and
// comparisons are sized by it.
constexpr int32 kBlock = 256;
constexpr Vst::ParamID kBypass = 0x62797073; // the framework's wrapper's own bypass parameter

// Two channels of a test signal with a guard of sentinels after each block.
struct Channels
{
    // Far outside the test signal, which stays within 0.5 either way, and exact as a float, so it
    // can be compared with ==.
    static constexpr float kSentinel = -1234.5f;

    // Each channel gets 256 samples and 16 more as the guard, all set to the sentinel, so a block
    // that is never written can be told from one written with silence. The count may be 1 or 2, as
    // pointers has two places; with 1 the second stays null.
    explicit Channels(int count = 2) : storage(static_cast<size_t>(count), std::vector<float>(kBlock + 16, kSentinel))
    {
        for (size_t c = 0; c < storage.size(); ++c)
            pointers[c] = storage[c].data();
    }

    // Writes the audio part only and leaves the guard. The phase follows the position, so
    // consecutive blocks join up, and the second channel runs at twice the first's frequency, so
    // swapped channels give a different result.
    void fill(int64 position)
    {
        for (size_t c = 0; c < storage.size(); ++c)
            for (int i = 0; i < kBlock; ++i)
                storage[c][static_cast<size_t>(i)] = static_cast<float>(
                    0.5 * std::sin(0.003 * static_cast<double>(position + i) * (1.0 + static_cast<double>(c))));
    }

    // Reaches into the guard too: index kBlock is its first sample.
    float at(int c, int i) const { return storage[static_cast<size_t>(c)][static_cast<size_t>(i)]; }

    std::vector<std::vector<float>> storage;
    // These point into storage, so a copy of the struct would still point at the original's
    // samples.
    float* pointers[2] = {};
};

// A host that is playing at 120 bpm and 48 kHz. A quarter note then lasts 24000 samples, the
// divisor below, so position 256 is about 0.0107 quarters. A change of tempo or sample rate needs
// a new divisor.
Vst::ProcessContext playingAt(int64 position)
{
    Vst::ProcessContext context{};
    // Only fields flagged here count as valid for the plug-in; the bar position, for one, isn't
    // offered.
    context.state =
        Vst::ProcessContext::kPlaying | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kTempoValid;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.projectTimeSamples = position;
    context.projectTimeMusic = static_cast<double>(position) / 24000.0;
    return context;
}

// One block from bar 0 with one input bus of one channel (in's first) and one output bus of
// two (out's), handed to the processor's own interface as the host hands it.
tresult processOneChannelIntoTwo(RawPlugin& plugin, Channels& in, Channels& out)
{
    auto context = playingAt(0);
    Vst::AudioBusBuffers inputs, outputs;
    // The bus itself announces one channel, so a second pointer in the array isn't part of it,
    // even when the caller's Channels has two.
    inputs.numChannels = 1;
    inputs.channelBuffers32 = in.pointers;
    outputs.numChannels = 2;
    outputs.channelBuffers32 = out.pointers;
    Vst::ProcessData data;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.processContext = &context;
    return plugin.processor->process(data);
}

// Pattern 1 with uneven levels at 1/32, so that the envelope shapes every block.
juce::MemoryBlock unevenState()
{
    // Builds the state by hand with only the nodes the tests need. Child elements belong to their
    // parents, so the root frees the whole tree.
    juce::XmlElement root("Morlane");
    auto* parameter = root.createNewChildElement("Parameters")->createNewChildElement("PARAM");
    parameter->setAttribute("id", "SequencerRateDenom");
    parameter->setAttribute("value", 32.0);
    auto* pattern = root.createNewChildElement("Sequencer")->createNewChildElement("Pattern");
    pattern->setAttribute("id", 0);
    pattern->setAttribute("length", 4.0);
    auto* lane = pattern->createNewChildElement("LANE");
    lane->setAttribute("id", 0);
    for (int s = 0; s < 4; ++s)
    {
        auto* step = lane->createNewChildElement("STEP");
        step->setAttribute("id", s);
        // The four levels are 0.2, 0.45, 0.7 and 0.95, none of them 0 or 1.
        step->setAttribute("value", 0.2 + 0.25 * s);
    }
    juce::MemoryBlock chunk;
    // Wraps the XML in JUCE's binary form for plug-in state, the form getXmlFromBinary reads.
    juce::AudioProcessor::copyXmlToBinary(root, chunk);
    return chunk;
}

// What the controller sends the host.
class RecordingHandler final : public host::Unshared<Vst::IComponentHandler>
{
public:
    tresult PLUGIN_API beginEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit(Vst::ParamID, Vst::ParamValue) override
    {
        // Only performEdit carries a value, so it alone is counted; beginEdit and endEdit are just
        // accepted.
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent(int32) override { return kResultOk; }

    // Atomic, so the test can read the count whichever thread the calls come on.
    std::atomic<int> edits{0};
};

class Vst3AudioPath : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the factory
    // without checking it.
    void SetUp() override { ASSERT_NE(module.factory(), nullptr) << module.error(); }

    // Brings an instance to the point where it can process: created, started with kBlock, then
    // given the uneven pattern. beforeStart runs in between, while the instance isn't started yet,
    // which is where a bus layout has to be set. A failed assertion ends this function only, not
    // the test that called it.
    void open(RawPlugin& plugin, const std::function<void(RawPlugin&)>& beforeStart = {})
    {
        ASSERT_TRUE(plugin.create(*module.factory()));
        if (beforeStart)
            beforeStart(plugin);
        ASSERT_TRUE(plugin.start(kBlock));
        ASSERT_TRUE(plugin.setState(unevenState()));
    }

    // Loaded anew for each test, as GoogleTest makes a fixture object for each. The plug-ins are
    // locals of the test bodies and so are gone before the module is.
    host::Vst3Module module{host::bundleUnderTest()};
};

// Compares sample for sample without a tolerance, as dry or bypassed audio must come through
// unaltered. The guard isn't looked at.
bool sameAsInput(const Channels& in, const Channels& out, int channels = 2)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < kBlock; ++i)
            if (out.at(c, i) != in.at(c, i))
                return false;
    return true;
}

TEST_F(Vst3AudioPath, ParameterChangesSoundInTheBlockTheyArriveWith)
{
    RawPlugin plugin;
    open(plugin);
    const Vst::ParamID depth = plugin.parameterID("Envelope Depth");
    Channels in, out;
    in.fill(0);
    auto context = playingAt(0);
    ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
    // The counterpart to the dry check below: were the pattern inaudible, output equal to input
    // would prove nothing about depth 0.
    EXPECT_FALSE(sameAsInput(in, out)) << "the pattern shapes the audio";

    // Depth 0 is the dry signal, from the first sample of the block that brings
    // it when the block starts afresh (no glide after a reset).
    const auto restart = [&]
    {
        // Switching processing off and on is how a host resets the plug-in.
        plugin.processor->setProcessing(false);
        plugin.processor->setProcessing(true);
    };
    restart();
    ParameterChanges changes;
    changes.set(depth, 0.0);
    in.fill(kBlock);
    context = playingAt(kBlock);
    ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context, &changes), kResultOk);
    EXPECT_TRUE(sameAsInput(in, out));

    // Changes handed over in a call without audio count from the next block.
    ParameterChanges back;
    back.set(depth, 0.5);
    // A default ProcessData has no samples and no buses, which is how a host hands over parameter
    // changes while no audio runs.
    Vst::ProcessData flush;
    flush.inputParameterChanges = &back;
    ASSERT_EQ(plugin.processor->process(flush), kResultOk);
    // Starts afresh again, so the block is judged by the flushed depth of 0.5 from its first
    // sample, and shows that the value outlives a reset.
    restart();
    in.fill(2 * kBlock);
    context = playingAt(2 * kBlock);
    ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
    EXPECT_FALSE(sameAsInput(in, out));
}

TEST_F(Vst3AudioPath, BypassPassesTheInputTravelsWithTheStateAndIsNoEdit)
{
    RawPlugin plugin;
    open(plugin);
    RecordingHandler handler;
    // Connected before the first change is sent, so an edit caused by any of them is counted.
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);

    ParameterChanges on;
    on.set(kBypass, 1.0);
    // Automation of another parameter while bypassed: it must neither lift the bypass nor come
    // back as an edit.
    ParameterChanges automation;
    automation.set(plugin.parameterID("Envelope Shape"), 0.8);
    Channels in, out;
    in.fill(0);
    auto context = playingAt(0);
    ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context, &on), kResultOk);
    EXPECT_TRUE(sameAsInput(in, out)) << "bypassed from the block that switches it on";
    ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context, &automation), kResultOk);
    EXPECT_TRUE(sameAsInput(in, out));

    // The state the host saves now carries the bypass: a new instance restored
    // from it is bypassed from its first block, with no parameter change.
    const auto saved = plugin.getState();
    RawPlugin restored;
    open(restored);
    // Replaces the uneven state that open has just set, which carries no bypass of its own, so the
    // bypass can only come from the saved chunk.
    ASSERT_TRUE(restored.setState(saved));
    ASSERT_EQ(restored.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
    EXPECT_TRUE(sameAsInput(in, out));
    ParameterChanges off;
    off.set(kBypass, 0.0);
    ASSERT_EQ(restored.process(kBlock, in.pointers, out.pointers, &context, &off), kResultOk);
    // Shows that the dry output before came from the bypass and not from a restored pattern that
    // leaves the audio alone.
    EXPECT_FALSE(sameAsInput(in, out));

    // What the host sent is never sent back to it as an edit.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause before this gives edits sent later from another thread time to arrive.
    EXPECT_EQ(handler.edits.load(), 0);
    // The handler was declared after the plug-in and is destroyed before it, so the controller
    // must let go of it first.
    plugin.controller->setComponentHandler(nullptr);
}

// The same audio through host buffers of every kind a host hands over: the
// output is what separate, well-formed buffers give.
TEST_F(Vst3AudioPath, HostBuffersOfEveryKindGiveTheSameOutput)
{
    using Block = std::function<tresult(RawPlugin&, Channels&, Channels&, Vst::ProcessContext&)>;
    // Runs four consecutive blocks through a new instance, so no run inherits state from another.
    // The guards go into the result as well, 4 blocks of 2 channels of 272 samples, so a write
    // past the block's end shows up as a difference.
    const auto render = [&](const Block& block)
    {
        RawPlugin plugin;
        open(plugin);
        Channels in, out;
        std::vector<float> result;
        for (int b = 0; b < 4; ++b)
        {
            in.fill(b * kBlock);
            auto context = playingAt(b * kBlock);
            EXPECT_EQ(block(plugin, in, out, context), kResultOk);
            for (const auto& channel : out.storage)
                result.insert(result.end(), channel.begin(), channel.end());
        }
        return result;
    };
    // Takes whole channels with their guards, so the sentinels stay in place after the copy. Both
    // vectors must have the same length.
    const auto copy = [](const std::vector<float>& from, std::vector<float>& to)
    { std::copy(from.begin(), from.end(), to.begin()); };

    // Separate input and output buffers give the reference that the cases are held against.
    const auto expected = render([](RawPlugin& plugin, Channels& in, Channels& out, Vst::ProcessContext& context)
                                 { return plugin.process(kBlock, in.pointers, out.pointers, &context); });
    struct Case
    {
        const char* name;
        Block block;
    };
    const Case cases[] = {
        {"in place",
         [&](RawPlugin& plugin, Channels& in, Channels& out, Vst::ProcessContext& context)
         {
             copy(in.storage[0], out.storage[0]);
             copy(in.storage[1], out.storage[1]);
             return plugin.process(kBlock, out.pointers, out.pointers, &context);
         }},
        {"inputs crossed over the outputs",
         [&](RawPlugin& plugin, Channels& in, Channels& out, Vst::ProcessContext& context)
         {
             copy(in.storage[1], out.storage[0]);
             copy(in.storage[0], out.storage[1]);
             // Each input channel lies in the buffer of the other output. Writing the first output
             // before the second input has been read would destroy that input.
             float* crossed[2] = {out.pointers[1], out.pointers[0]};
             return plugin.process(kBlock, crossed, out.pointers, &context);
         }},
        {"other buffers in every block: separate, crossed over, in place, crossed over",
         [&, b = 0](RawPlugin& plugin, Channels& in, Channels& out, Vst::ProcessContext& context) mutable
         {
             // The counter lives in the lambda and advances once a block, so the four blocks of a
             // render take kinds 0 to 3 in turn; 1 and 3 fall through to the crossed buffers
             // below.
             const int kind = b++ % 4;
             if (kind == 0)
                 return plugin.process(kBlock, in.pointers, out.pointers, &context);
             if (kind == 2)
             {
                 copy(in.storage[0], out.storage[0]);
                 copy(in.storage[1], out.storage[1]);
                 return plugin.process(kBlock, out.pointers, out.pointers, &context);
             }
             copy(in.storage[1], out.storage[0]);
             copy(in.storage[0], out.storage[1]);
             float* crossed[2] = {out.pointers[1], out.pointers[0]};
             return plugin.process(kBlock, crossed, out.pointers, &context);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exact equality over the whole run: where the buffers lie must not change a single
        // sample.
        EXPECT_EQ(render(c.block), expected);
    }
}

TEST_F(Vst3AudioPath, BusesTheHostSwitchesOffOrBreaks)
{
    // Exact zeros are required. Fresh buffers hold the sentinel, so silence has to have been
    // written by the plug-in.
    const auto silent = [](const Channels& out, int channels)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kBlock; ++i)
                if (out.at(c, i) != 0.0f)
                    return false;
        return true;
    };

    {
        SCOPED_TRACE("input bus switched off: the plug-in hears silence");
        RawPlugin plugin;
        open(plugin);
        // Buses are switched while the component is inactive, as VST3 expects, and it is activated
        // again before processing.
        plugin.component->setActive(false);
        plugin.component->activateBus(Vst::kAudio, Vst::kInput, 0, false);
        plugin.component->setActive(true);
        Channels in, out;
        in.fill(0);
        auto context = playingAt(0);
        ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
        EXPECT_TRUE(silent(out, 2));
    }
    {
        SCOPED_TRACE("output bus switched off: the host's buffer stays as it was");
        RawPlugin plugin;
        open(plugin);
        plugin.component->setActive(false);
        plugin.component->activateBus(Vst::kAudio, Vst::kOutput, 0, false);
        plugin.component->setActive(true);
        Channels in, out;
        in.fill(0);
        auto context = playingAt(0);
        ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
        // The first sample of one channel and the last of the other stand for the whole buffer.
        EXPECT_EQ(out.at(0, 0), Channels::kSentinel);
        EXPECT_EQ(out.at(1, kBlock - 1), Channels::kSentinel);
    }
    {
        SCOPED_TRACE("one channel on a stereo bus: silence in, silence out");
        RawPlugin plugin;
        open(plugin);
        Channels in, out;
        in.fill(0);
        ASSERT_EQ(processOneChannelIntoTwo(plugin, in, out), kResultOk);
        EXPECT_TRUE(silent(out, 2));
        // The first guard sample, untouched if the silence stopped at the block's end.
        EXPECT_EQ(out.at(0, kBlock), Channels::kSentinel);
    }
    {
        SCOPED_TRACE("an input channel left out after blocks with both: silence, then sound when it is back");
        RawPlugin plugin;
        open(plugin);
        Channels in, out;
        // Two complete blocks come first, so that sound left over from an earlier block would be
        // heard when the channel goes missing.
        for (int b = 0; b < 2; ++b)
        {
            in.fill(b * kBlock);
            auto context = playingAt(b * kBlock);
            ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
        }
        float* missing[2] = {in.pointers[0], nullptr};
        auto context = playingAt(2 * kBlock);
        ASSERT_EQ(plugin.process(kBlock, missing, out.pointers, &context), kResultOk);
        EXPECT_TRUE(silent(out, 2));
        // The input isn't refilled, as only the return of sound matters here, not its exact shape.
        context = playingAt(3 * kBlock);
        ASSERT_EQ(plugin.process(kBlock, in.pointers, out.pointers, &context), kResultOk);
        EXPECT_FALSE(silent(out, 2));
    }
    {
        SCOPED_TRACE("mono in, stereo out: both outputs carry the processed input");
        RawPlugin plugin;
        // The layout goes in before the start, since bus arrangements are negotiated while the
        // plug-in is inactive.
        open(plugin,
             [](RawPlugin& p)
             {
                 Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono, stereo = Vst::SpeakerArr::kStereo;
                 ASSERT_EQ(p.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultTrue);
             });
        Channels in(1), out;
        in.fill(0);
        ASSERT_EQ(processOneChannelIntoTwo(plugin, in, out), kResultOk);
        // Checking the first output for sound is enough, because the loop then holds the second
        // equal to it.
        EXPECT_FALSE(silent(out, 1));
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ(out.at(1, i), out.at(0, i)) << i;
    }
}
} // namespace
