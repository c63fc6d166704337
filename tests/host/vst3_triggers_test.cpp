// The VST3 module's event input and sidechain, as a host drives them through the raw
// interfaces: notes on the event bus at their samples, a pattern note's pattern told back
// as an output parameter change in the same call, the sidechain heard in the audio mode
// once the host switches the bus on.

#include "support/host/bundle_under_test.h"
#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/vstspeaker.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <vector>

namespace
{
using namespace Steinberg;
using host::EventList;
using host::ParameterChanges;
using host::RawPlugin;

constexpr int32 kBlock = 512;
constexpr Vst::ParamID kPatternNumber = 605746905; // as 3.0.1 published it

// A state in the trigger mode (0 sync, 1 MIDI, 2 audio): step 0 of every pattern flat at
// full level, the others silent, a lag of 1 ms. At 120 bpm and 48 kHz a step lasts 6000
// samples: the sound passes for the first step after a trigger, then stops.
juce::MemoryBlock firstStepState(int mode)
{
    juce::XmlElement root("Morlane");
    auto* parameters = root.createNewChildElement("Parameters");
    for (const auto& [id, value] : {std::pair<const char*, double>{"TriggerMode", mode}, {"EnvelopeLag", 1.0}})
    {
        auto* parameter = parameters->createNewChildElement("PARAM");
        parameter->setAttribute("id", id);
        parameter->setAttribute("value", value);
    }
    auto* sequencer = root.createNewChildElement("Sequencer");
    for (int p = 0; p < 8; ++p)
    {
        auto* pattern = sequencer->createNewChildElement("Pattern");
        pattern->setAttribute("length", 32.0);
        for (int l = 0; l < 4; ++l)
        {
            auto* lane = pattern->createNewChildElement("LANE");
            for (int s = 0; s < 32; ++s)
            {
                auto* step = lane->createNewChildElement("STEP");
                step->setAttribute("id", s);
                const double values[] = {s == 0 ? 1.0 : 0.0, 1.0, 0.0, 5.0};
                step->setAttribute("value", values[l]);
            }
        }
    }
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(root, chunk);
    return chunk;
}

// Blocks of a constant input through one instance, the host's transport playing at 120 bpm.
class Host
{
public:
    explicit Host(int mode, bool sidechainOn = false)
    {
        EXPECT_NE(module.factory(), nullptr) << module.error();
        EXPECT_TRUE(plugin.create(*module.factory()));
        if (sidechainOn)
        {
            EXPECT_EQ(plugin.component->activateBus(Vst::kAudio, Vst::kInput, 1, true), kResultTrue);
        }
        EXPECT_TRUE(plugin.start(kBlock));
        EXPECT_TRUE(plugin.setState(firstStepState(mode)));
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                        Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
    }

    // The next block: the main input at `level`, the sidechain's two channels silent but
    // for a click of 0.5 at clickAt (when not negative); the left output.
    std::vector<float> block(float level, EventList* events = nullptr, int clickAt = -1)
    {
        std::vector<float> in(kBlock * 2, level), side(kBlock * 2, 0.0f), out(kBlock * 2, 0.0f);
        if (clickAt >= 0)
            side[static_cast<size_t>(clickAt)] = side[static_cast<size_t>(kBlock + clickAt)] = 0.5f;
        float* inputs[2] = {in.data(), in.data() + kBlock};
        float* sidechain[2] = {side.data(), side.data() + kBlock};
        float* outputs[2] = {out.data(), out.data() + kBlock};
        Vst::AudioBusBuffers inBuses[2] = {{}, {}}, outBus{};
        inBuses[0].numChannels = inBuses[1].numChannels = outBus.numChannels = 2;
        inBuses[0].channelBuffers32 = inputs;
        inBuses[1].channelBuffers32 = sidechain;
        outBus.channelBuffers32 = outputs;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.numSamples = kBlock;
        data.numInputs = 2;
        data.numOutputs = 1;
        data.inputs = inBuses;
        data.outputs = &outBus;
        data.inputEvents = events;
        data.outputParameterChanges = &told;
        data.processContext = &context;
        context.projectTimeSamples = time;
        context.projectTimeMusic = static_cast<double>(time) / 24000.0;
        EXPECT_EQ(plugin.processor->process(data), kResultOk);
        time += kBlock;
        return {out.begin(), out.begin() + kBlock};
    }

    host::Vst3Module module{host::bundleUnderTest()};
    RawPlugin plugin;
    ParameterChanges told; // what the plug-in told the host in its calls
    Vst::ProcessContext context{};
    int64 time = 0;
};

TEST(Vst3Triggers, NotesOnTheEventBusRestartTheClockAtTheirSample)
{
    const struct
    {
        const char* name;
        float velocity;
        bool busOn, heard;
    } cases[] = {{"a note", 0.8f, true, true},
                 {"the lowest velocity", 0.001f, true, true},
                 {"velocity 0, a note-off", 0.0f, true, false},
                 {"the event bus switched off", 0.8f, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Host host(1);
        if (!c.busOn)
            host.plugin.component->activateBus(Vst::kEvent, Vst::kInput, 0, false);
        for (int b = 0; b < 13; ++b) // past the first step: silent
            host.block(0.5f);
        EventList events;
        events.note(100, 60, c.velocity);
        const auto out = host.block(0.5f, &events);
        EXPECT_NEAR(out[99], 0.0f, 1.0e-6f);
        EXPECT_NEAR(out[400], c.heard ? 0.5f : 0.0f, 1.0e-4f);
    }
}

TEST(Vst3Triggers, APatternNoteMovesPatternNumberInTheSameCall)
{
    Host host(0);
    host.block(1.0f);
    EventList events;
    events.note(77, 38, 0.8f); // pattern 3
    host.block(1.0f, &events);
    ASSERT_EQ(host.told.getParameterCount(), 1);
    auto* queue = host.told.getParameterData(0);
    EXPECT_EQ(queue->getParameterId(), kPatternNumber);
    ASSERT_EQ(queue->getPointCount(), 1);
    int32 offset = 0;
    Vst::ParamValue value = 0.0;
    queue->getPoint(0, offset, value);
    EXPECT_EQ(offset, 77);
    EXPECT_NEAR(value, 2.0 / 7.0, 1.0e-6);
    EXPECT_NEAR(host.plugin.controller->getParamNormalized(kPatternNumber), 2.0 / 7.0, 1.0e-6);

    // Told once: the next blocks play the pattern the parameter now holds, and say nothing.
    host.told = ParameterChanges();
    host.block(1.0f);
    EXPECT_EQ(host.told.getParameterCount(), 0);
    const auto document = juce::AudioProcessor::getXmlFromBinary(host.plugin.getState().getData(), 1 << 20);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(
        document->getChildByName("Parameters")->getChildByAttribute("id", "PatternNumber")->getDoubleAttribute("value"),
        3.0);
}

TEST(Vst3Triggers, TheSidechainIsHeardInTheAudioModeOnceTheHostSwitchesItOn)
{
    {
        host::Vst3Module module{host::bundleUnderTest()};
        RawPlugin plugin;
        ASSERT_TRUE(plugin.create(*module.factory()));
        Vst::BusInfo info{};
        ASSERT_EQ(plugin.component->getBusInfo(Vst::kAudio, Vst::kInput, 1, info), kResultTrue);
        EXPECT_EQ(info.busType, Vst::kAux);
        EXPECT_EQ(info.flags, 0u) << "off until the host switches it on";
    }
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(on ? "switched on" : "left off");
        Host host(2, on);
        for (int b = 0; b < 13; ++b) // a quiet input: no transient, the first step passes
            host.block(0.01f);
        const auto out = host.block(0.01f, nullptr, 300);
        EXPECT_NEAR(out[299], 0.0f, 1.0e-8f);
        EXPECT_NEAR(out[500], on ? 0.01f : 0.0f, 1.0e-6f);
    }
}

TEST(Vst3Triggers, TheSidechainIsMonoOrStereo)
{
    using namespace Vst::SpeakerArr;
    host::Vst3Module module{host::bundleUnderTest()};
    RawPlugin plugin;
    ASSERT_TRUE(plugin.create(*module.factory()));
    const struct
    {
        Vst::SpeakerArrangement sidechain;
        tresult result;
    } cases[] = {{kMono, kResultTrue}, {kStereo, kResultTrue}, {k51, kResultFalse}};
    for (const auto& c : cases)
    {
        Vst::SpeakerArrangement inputs[] = {kStereo, c.sidechain}, outputs[] = {kStereo};
        EXPECT_EQ(plugin.processor->setBusArrangements(inputs, 2, outputs, 1), c.result) << c.sidechain;
        Vst::SpeakerArrangement now = 0;
        ASSERT_EQ(plugin.processor->getBusArrangement(Vst::kInput, 1, now), kResultTrue);
        if (c.result == kResultTrue)
            EXPECT_EQ(now, c.sidechain);
        else
            EXPECT_TRUE(now == kMono || now == kStereo) << "refused, the nearest it takes: " << now;
    }
}
} // namespace
