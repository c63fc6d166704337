/*
 * Checks how an attachment carries values between a parameter and a listener in both directions.
 * Writes go through the attachment to the parameter, and the host log records them as "+" for a
 * gesture's start, "=" for a value and "-" for its end, each followed by the parameter ID. On the
 * way back, values reach a recording listener as plain numbers: at once for writes on the message
 * thread, after the message queue is pumped for automation. Registering the listener already
 * delivers one value, so the expected counts start at 1 when the parameter exists.
 */
#include "ui/parameter_attachment.h"

#include "control_fixture.h"

#include <cmath>
#include <vector>

namespace
{
using namespace ui_tests;
using morlane::Morlane_ParameterAttachment;

// Keeps IDs and values in arrival order under matching indices, so a test can check both the
// number of calls and their content.
struct Heard : morlane::Morlane_ParameterListener
{
    void parameterChanged(juce::RangedAudioParameter* parameter, float plainValue) override
    {
        ids.add(parameter->getParameterID());
        values.push_back(plainValue);
    }
    juce::StringArray ids;
    std::vector<float> values;
};

class ParameterAttachment : public ControlFixture
{
};

TEST_F(ParameterAttachment, SetListenerDeliversTheCurrentPlainValueAtOnce)
{
    // Set before the attachment exists, so the 3 can only come from the read that registration
    // makes.
    preset(morlane::kParameter_PatternNumber, 3);
    Morlane_ParameterAttachment attachment(processor.parameters, morlane::kParameter_PatternNumber);
    Heard heard;
    attachment.setListener(&heard);
    ASSERT_EQ(heard.values.size(), 1u);
    EXPECT_EQ(heard.values[0], 3.0f);
    EXPECT_EQ(heard.ids[0], "PatternNumber");
    EXPECT_EQ(attachment.getParameterID(), "PatternNumber");
    EXPECT_EQ(host.log(), "");
}

TEST_F(ParameterAttachment, WritesSnapClampAndSkipEqualValues)
{
    struct Case
    {
        const char* name;
        const juce::String& id;
        float start; // plain
        std::function<void(Morlane_ParameterAttachment&)> write;
        float expected; // plain
        // Decides both the expected log and the number of values heard: 2 with the echo, 1
        // without.
        bool hostSeesWrite;
    };
    // Rate values lie on a grid of 31 steps starting at 1: 0.52 * 31 + 1 = 17.12 snaps to 17,
    // while 15.4 / 31 gives 16.4, which rounds back to the current 16 and so counts as no write.
    const Case cases[] = {
        {"plain pattern number", morlane::kParameter_PatternNumber, 1, [](auto& a) { a.setPlainValue(3); }, 3, true},
        {"normalised value snaps to an integer", morlane::kParameter_SequencerRateD, 16,
         [](auto& a) { a.setNormalisedValue(0.52f); }, 17, true},
        {"a write that rounds to the current integer is none", morlane::kParameter_SequencerRateD, 16,
         [](auto& a) { a.setNormalisedValue(15.4f / 31.0f); }, 16, false},
        {"normalised above 1 lands on the top end", morlane::kParameter_EnvelopeDepth, 100,
         [](auto& a) { a.setNormalisedValue(7.0f); }, 200, true},
        {"normalised below 0 lands on the bottom end", morlane::kParameter_SequencerSwing, 50,
         [](auto& a) { a.setNormalisedValue(-3.0f); }, 20, true},
        {"the current value again is no edit", morlane::kParameter_EnvelopeLag, 37,
         [this](auto& a) { a.setNormalisedValue(parameter(morlane::kParameter_EnvelopeLag).getValue()); }, 37, false},
        {"a rounding difference of one float step is no edit", morlane::kParameter_EnvelopeLag, 37,
         [this](auto& a)
         { a.setNormalisedValue(std::nextafter(parameter(morlane::kParameter_EnvelopeLag).getValue(), 2.0f)); },
         37, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        preset(c.id, c.start);
        Morlane_ParameterAttachment attachment(processor.parameters, c.id);
        Heard heard;
        attachment.setListener(&heard);
        c.write(attachment);
        EXPECT_NEAR(plain(c.id), c.expected, 1e-3f);
        // The whole log is compared, so entries from an earlier row must not remain in it.
        EXPECT_EQ(host.log(), c.hostSeesWrite ? "=" + c.id : juce::String());
        // A write on the message thread echoes back at once, snapped; a non-write echoes nothing.
        ASSERT_EQ(heard.values.size(), c.hostSeesWrite ? 2u : 1u);
        EXPECT_NEAR(heard.values.back(), c.expected, 1e-3f);
    }
}

TEST_F(ParameterAttachment, GesturesReachTheHostAndWritesOpenNone)
{
    Morlane_ParameterAttachment attachment(processor.parameters, morlane::kParameter_PatternNumber);
    attachment.beginGesture();
    attachment.setPlainValue(3);
    attachment.setPlainValue(5);
    attachment.endGesture();
    EXPECT_EQ(host.log(), "+PatternNumber =PatternNumber =PatternNumber -PatternNumber");
    // Pattern numbers start at 1 and span 7 steps, so 5 is stored as (5 - 1) / 7.
    EXPECT_NEAR(parameter(morlane::kParameter_PatternNumber).getValue(), 4.0f / 7.0f, 1e-6f);
}

TEST_F(ParameterAttachment, ChangesFromAnotherThreadArriveLaterAsOneCallWithTheLatestValue)
{
    Morlane_ParameterAttachment attachment(processor.parameters, morlane::kParameter_EnvelopeLag);
    Heard heard;
    attachment.setListener(&heard);
    automate(morlane::kParameter_EnvelopeLag, 100);
    automate(morlane::kParameter_EnvelopeLag, 200);
    // The single value is the one from registration; both automated changes are still pending.
    EXPECT_EQ(heard.values.size(), 1u) << "nothing is delivered on the automating thread";
    pumpMessages();
    ASSERT_EQ(heard.values.size(), 2u);
    EXPECT_NEAR(heard.values[1], 200.0f, 1e-3f);
}

TEST_F(ParameterAttachment, DestroyedAttachmentDropsAPendingUpdate)
{
    // Declared outside the inner scope so that it outlives the attachment and could still record a
    // late call.
    Heard heard;
    {
        Morlane_ParameterAttachment attachment(processor.parameters, morlane::kParameter_EnvelopeLag);
        attachment.setListener(&heard);
        automate(morlane::kParameter_EnvelopeLag, 100);
    }
    pumpMessages();
    EXPECT_EQ(heard.values.size(), 1u);
}

// With no parameter behind it, even registration delivers nothing, so the listener stays empty
// instead of holding one value.
TEST_F(ParameterAttachment, UnknownIDIsInert)
{
    Morlane_ParameterAttachment attachment(processor.parameters, "NoSuchParameter");
    Heard heard;
    attachment.setListener(&heard);
    attachment.beginGesture();
    attachment.setNormalisedValue(0.3f);
    attachment.setPlainValue(3);
    attachment.endGesture();
    EXPECT_EQ(attachment.getParameter(), nullptr);
    EXPECT_EQ(attachment.getParameterID(), "");
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(host.log(), "");
}
} // namespace
