/*
 * Loads a built bundle the way a host would and checks what it publishes, what it refuses and what
 * it does to audio. The HostIdentity tests open the module and question its factory directly, down
 * to creating one class through a raw SDK interface. The HostInstance tests use host::loadInstance
 * and the JUCE hosting API instead, so they see the plug-in through the framework's wrapper. Each
 * test makes its own module or instance, so no test needs another to run first. Expected names,
 * IDs and counts are literals and must change together with the plug-in.
 */
#include "support/host/bundle_under_test.h"
#include "support/host/vst3_module.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ibstream.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <cmath>
#include <string>

// The plug-in compatibility interface as the SDK publishes it. It has external
// linkage on purpose: its only implementation lives in the module, so a type
// local to this file would let the compiler treat every call as unreachable.
namespace Steinberg
{
// Calls go through the vtable, so the layout must match the module's: FUnknown's three methods
// first, then getCompatibilityJSON. Another virtual declared before it would make the test call
// the wrong slot.
class IPluginCompatibility : public Steinberg::FUnknown
{
public:
    virtual Steinberg::tresult PLUGIN_API getCompatibilityJSON(Steinberg::IBStream* stream) = 0;
    static const Steinberg::FUID iid;
};
// DECLARE_CLASS_IID creates a constant from the four words and DEF_CLASS_IID initialises the
// static iid member from it, so the two must stay in this order.
DECLARE_CLASS_IID(IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID(IPluginCompatibility)
} // namespace Steinberg

namespace
{
using namespace Steinberg;

// A write-only stream collecting what the plug-in writes.
class StringStream final : public IBStream
{
public:
    // Refuses whatever interface is asked for, so a plug-in can use the object only as the
    // IBStream it was handed. Clearing the out pointer keeps the caller from using a stale one.
    tresult PLUGIN_API queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    // Reaching zero deletes nothing, because the test keeps the stream on its stack.
    uint32 PLUGIN_API release() override { return --references; }
    tresult PLUGIN_API read(void*, int32, int32*) override { return kNotImplemented; }
    // Appends by length, since the buffer need not end in a zero byte. Successive writes join up:
    // "[" and then "]" leave "[]" in text.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        text.append(static_cast<const char*>(buffer), static_cast<size_t>(numBytes));
        // Callers that don't need the count may pass null.
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult PLUGIN_API tell(int64*) override { return kNotImplemented; }

    std::string text;

private:
    // Starts at 1 for the test's own reference, so balanced addRef and release calls from the
    // plug-in bring it back to 1.
    std::atomic<uint32> references{1};
};

// Class IDs as four 32-bit words, most significant byte first: "Mrln" = 4D726C6E, "Pls3" = 506C7333.
const char* const kComponentID = "ABCDEF019182FAEB4D726C6E506C7333";
// The three IDs differ only in their second word. They are compared as text, so the hex digits
// must stay in upper case.
const char* const kControllerID = "ABCDEF011234ABCD4D726C6E506C7333";
const char* const kCompatibilityID = "ABCDEF01C0DEF00D4D726C6E506C7333";

TEST(HostIdentity, FactoryPublishesTheVendorAndThreeClasses)
{
    host::Vst3Module module(host::bundleUnderTest());
    ASSERT_NE(module.factory(), nullptr) << module.error();

    PFactoryInfo info;
    ASSERT_EQ(module.factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Morlane");
    EXPECT_STREQ(info.url, "https://morlane.example");
    EXPECT_STREQ(info.email, "");
    // Compares the whole value instead of testing one bit, so any flag set besides kUnicode fails
    // too.
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

    const auto classes = module.classes();
    // Stops the test on a wrong count, because the loop below indexes three entries.
    ASSERT_EQ(classes.size(), 3u);
    const struct
    {
        const char* id;
        const char* category;
        const char* subCategories;
    } expected[] = {{kComponentID, "Audio Module Class", "Fx"},
                    {kControllerID, "Component Controller Class", "Fx"},
                    {kCompatibilityID, "Plugin Compatibility Class", ""}};
    // Rows are matched by index, so the publishing order is checked as well. The compatibility
    // class must come at index 2, which the unicode query below and the next test both rely on.
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(expected[i].category);
        EXPECT_EQ(classes[i].classID, expected[i].id);
        EXPECT_EQ(classes[i].category, expected[i].category);
        EXPECT_EQ(classes[i].subCategories, expected[i].subCategories);
        EXPECT_EQ(classes[i].name, "Pulsane v3");
        EXPECT_EQ(classes[i].vendor, "Morlane");
        EXPECT_EQ(classes[i].version, "3.0.1");
        EXPECT_EQ(classes[i].sdkVersion, "VST 3.7.2");
        EXPECT_EQ(classes[i].classFlags, 0u);
        EXPECT_EQ(classes[i].cardinality, PClassInfo::kManyInstances);
    }

    // The unicode class information agrees for the class the framework does not publish.
    IPluginFactory3* factory3 = nullptr;
    // A successful queryInterface hands over a reference, which the release at the end of the test
    // gives back.
    ASSERT_EQ(module.factory()->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);
    PClassInfoW wide;
    ASSERT_EQ(factory3->getClassInfoUnicode(2, &wide), kResultOk);
    EXPECT_STREQ(wide.category, "Plugin Compatibility Class");
    // The wide name is UTF-16, which EXPECT_STREQ cannot compare with a narrow literal, so it goes
    // through a juce::String first.
    EXPECT_EQ(
        juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(wide.name))),
        "Pulsane v3");
    // Valid indices run from 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(factory3->getClassInfoUnicode(3, &wide), kInvalidArgument);
    factory3->release();
}

TEST(HostIdentity, CompatibilityClassAnswersAnEmptyJsonArray)
{
    host::Vst3Module module(host::bundleUnderTest());
    ASSERT_NE(module.factory(), nullptr) << module.error();

    PClassInfo info;
    ASSERT_EQ(module.factory()->getClassInfo(2, &info), kResultOk);
    IPluginCompatibility* compatibility = nullptr;
    // Takes the class ID from the factory's own entry and asks for the interface at once, so this
    // covers both that the class can be created and that it supports IPluginCompatibility.
    ASSERT_EQ(
        module.factory()->createInstance(info.cid, IPluginCompatibility::iid, reinterpret_cast<void**>(&compatibility)),
        kResultOk);
    ASSERT_NE(compatibility, nullptr);
    StringStream stream;
    EXPECT_EQ(compatibility->getCompatibilityJSON(&stream), kResultTrue);
    // Must happen while module is still in scope, as the object's code lives in the loaded bundle.
    // The answer stays in the test's own stream.
    compatibility->release();

    const juce::var parsed = juce::JSON::parse(juce::String(stream.text));
    // A failed parse gives a void var, so missing or malformed JSON stops here and shows the raw
    // text, before getArray() could return null below.
    ASSERT_TRUE(parsed.isArray()) << stream.text;
    EXPECT_EQ(parsed.getArray()->size(), 0);
}

TEST(HostInstance, DescriptionAndFixedAnswers)
{
    auto instance = host::loadInstance();
    ASSERT_NE(instance, nullptr);
    const auto description = instance->getPluginDescription();
    EXPECT_EQ(description.name, "Pulsane v3");
    EXPECT_EQ(description.manufacturerName, "Morlane");
    EXPECT_EQ(description.version, "3.0.1");
    EXPECT_EQ(description.category, "Fx");
    EXPECT_FALSE(description.isInstrument);

    EXPECT_DOUBLE_EQ(instance->getTailLengthSeconds(), 1.0);
    EXPECT_EQ(instance->getLatencySamples(), 0);
    EXPECT_TRUE(instance->acceptsMidi()); // the event bus: notes trigger and choose patterns
    EXPECT_FALSE(instance->producesMidi());
    EXPECT_TRUE(instance->hasEditor());
    // One program with an empty name: the wrapper then publishes no program list at all.
    EXPECT_LE(instance->getNumPrograms(), 1);
    EXPECT_EQ(instance->getProgramName(0), "");
}

// One row of the expected parameter table. The ID is checked through its hash, and the texts are
// looked up by normalised value, from 0 to 1.
struct HostParameter
{
    const char* id;
    const char* name;
    int steps; // 0: continuous in the host's eyes
    const char* defaultText;
    std::vector<std::pair<float, const char*>> texts; // normalised value -> text
};

TEST(HostInstance, ParametersWithNamesDefaultsAndTexts)
{
    // Row order is the order in which the plug-in must publish its parameters. The texts also pin
    // the value mapping: swing at 0.25 is 20 + 0.25 * 60 = 35 %, while lag at 0.5 reads 38.4 ms,
    // far below the 150.5 ms midpoint of 1 to 300, so its scale is not linear.
    const HostParameter expected[] = {
        {"PatternNumber", "Pattern", 0, "1", {{0.0f, "1"}, {1.0f / 7.0f, "2"}, {1.0f, "8"}}},
        {"SequencerRateNum", "Seq Rate Num", 0, "1", {{0.0f, "1"}, {1.0f, "16"}}},
        {"SequencerRateDenom", "Seq Rate Denom", 0, "16", {{0.0f, "1"}, {1.0f, "32"}}},
        {"SequencerSwing", "Seq Swing", 0, "50.0 %", {{0.0f, "20.0 %"}, {0.25f, "35.0 %"}, {1.0f, "80.0 %"}}},
        {"EnvelopeShape",
         "Envelope Shape",
         0,
         "0.0 %",
         {{0.0f, "- 100.0 %"}, {0.75f, "+ 50.0 %"}, {1.0f, "+ 100.0 %"}}},
        {"EnvelopeLag", "Envelope Lag", 0, "5.0 ms", {{0.0f, "1.0 ms"}, {0.5f, "38.4 ms"}, {1.0f, "300 ms"}}},
        {"EnvelopeDepth", "Envelope Depth", 0, "100.0 %", {{0.0f, "0.0 %"}, {1.0f, "200.0 %"}}},
        {"TriggerMode", "Trigger Mode", 3, "Sync", {{0.0f, "Sync"}, {0.5f, "MIDI"}, {1.0f, "Audio"}}},
        {"TriggerThreshold", "Trigger Threshold", 0, "-24.0 dB", {{0.0f, "-60.0 dB"}, {1.0f, "0.0 dB"}}},
        {"TriggerHoldoff", "Trigger Hold-off", 0, "50 ms", {{0.0f, "10.0 ms"}, {1.0f, "1000 ms"}}},
        {"OneShot", "One Shot", 2, "Off", {{0.0f, "Off"}, {1.0f, "On"}}},
    };
    constexpr int count = static_cast<int>(std::size(expected));

    auto instance = host::loadInstance();
    ASSERT_NE(instance, nullptr);
    const auto& parameters = instance->getParameters();
    // The VST3 entry adds its own bypass parameter after ours, as 3.0.1 did.
    ASSERT_EQ(parameters.size(), count + 1);
    for (int i = 0; i < count; ++i)
    {
        const auto& e = expected[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(parameter->getName(100), e.name);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_EQ(parameter->getText(parameter->getDefaultValue(), 100), e.defaultText);
        // Rows with 0 skip the step checks. For the others the number counts states, not gaps:
        // Trigger Mode has 3, at 0, 0.5 and 1.
        if (e.steps > 0)
        {
            EXPECT_TRUE(parameter->isDiscrete());
            EXPECT_EQ(parameter->getNumSteps(), e.steps);
        }
        for (const auto& [value, text] : e.texts)
            EXPECT_EQ(parameter->getText(value, 100), text) << value;

        // The host numbers our string IDs through the wrapper's hash of them.
        auto* withID = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter);
        ASSERT_NE(withID, nullptr);
        // hashCode() is signed, so the mask drops the top bit to keep the ID within 0 to
        // 2147483647. A hash of -1, for example, would become 2147483647. The hosted parameter
        // returns the ID as decimal text.
        const auto hashed = static_cast<juce::uint32>(juce::String(e.id).hashCode()) & 0x7fffffffu;
        EXPECT_EQ(withID->getParameterID(), juce::String(hashed));
    }
    EXPECT_EQ(parameters[count]->getName(100), "Bypass");
}

TEST(HostInstance, AcceptsThreeLayoutsAndRefusesTheRest)
{
    using Set = juce::AudioChannelSet;
    auto instance = host::loadInstance();
    ASSERT_NE(instance, nullptr);
    const struct
    {
        const char* name;
        Set in, out;
        bool accepted;
    } cases[] = {
        {"mono-mono", Set::mono(), Set::mono(), true},
        {"mono-stereo", Set::mono(), Set::stereo(), true},
        {"stereo-stereo", Set::stereo(), Set::stereo(), true},
        {"stereo-mono", Set::stereo(), Set::mono(), false},
        {"5.1", Set::create5point1(), Set::create5point1(), false},
        {"stereo-5.1", Set::stereo(), Set::create5point1(), false},
        // A VST3 host switches a bus off by deactivating it, which the framework's wrapper
        // always allows: it keeps the processor on its last accepted layout and feeds
        // silence in place of the missing bus. The processor itself refuses such layouts
        // (unit tests); here the host must simply be able to do it safely.
        {"disabled input", Set::disabled(), Set::stereo(), true},
        {"disabled output", Set::stereo(), Set::disabled(), true},
    };
    // Whatever the main buses, the sidechain (off until a host switches it on) may be off,
    // mono or stereo; the same pairs are accepted with each.
    for (const auto& sidechain : {Set::disabled(), Set::mono(), Set::stereo()})
        for (const auto& c : cases)
        {
            // Bus order matters: the main input comes first and the sidechain second. Three
            // sidechain sets with eight cases make 24 layouts, and the message names the failing
            // pair.
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(c.in);
            layout.inputBuses.add(sidechain);
            layout.outputBuses.add(c.out);
            EXPECT_EQ(instance->checkBusesLayoutSupported(layout), c.accepted)
                << c.name << ", sidechain " << sidechain.getDescription();
        }

    // Goes on from asking about a layout to running one, with both inputs off and the output in
    // stereo.
    juce::AudioProcessor::BusesLayout inputOff;
    inputOff.inputBuses.add(Set::disabled());
    inputOff.inputBuses.add(Set::disabled());
    inputOff.outputBuses.add(Set::stereo());
    ASSERT_TRUE(instance->setBusesLayout(inputOff));
    instance->prepareToPlay(48000.0, 64);
    // processBlock uses one buffer for input and output, so it needs two channels for the stereo
    // output even though no input is active.
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    // With no input the output must be exactly zero, so even a tiny offset or noise floor would
    // fail.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(buffer.getSample(c, i), 0.0f);
    instance->releaseResources();
}

TEST(HostInstance, AudioPassesAtTheDefaults)
{
    auto instance = host::loadInstance(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    instance->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    // The second channel runs 100 samples ahead of the first, so swapped or merged channels would
    // show up as a mismatch.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample(c, i, 0.5f * std::sin(0.05f * static_cast<float>(i + 100 * c)));
    // Processing overwrites the buffer in place, so the comparison needs a copy taken beforehand.
    juce::AudioBuffer<float> input(buffer);
    juce::MidiBuffer midi;
    instance->processBlock(buffer, midi);
    // Demands bit-exact equality, with no tolerance. The assertion stops at the first differing
    // sample, which avoids up to 512 separate failures.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i)) << c << " " << i;
    instance->releaseResources();
}
} // namespace
