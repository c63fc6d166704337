// Lane values from files are brought into their lanes' ranges by the one reader
// that states and presets share, so a crafted file cannot make the plug-in
// louder than the window can.

#include "engine/identity.h"
#include "engine/state_document.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Instance = testing_support::BareInstance;

struct LaneCase
{
    int lane;
    const char* text;
    float expected;
};

// Out-of-range values meet their lane's nearest edge; values inside stay as
// written, the fractions the mouse wheel leaves on discrete lanes included.
const LaneCase kLaneCases[] = {
    {morlane::kLaneLevel, "9999", 1.0f},    {morlane::kLaneLevel, "-5", 0.0f},
    {morlane::kLaneLevel, "1e30", 1.0f},    {morlane::kLaneLevel, "-1e30", 0.0f},
    {morlane::kLaneLevel, "1.5", 1.0f},     {morlane::kLaneLevel, "0.7", 0.7f},
    {morlane::kLanePolarity, "9999", 1.0f}, {morlane::kLanePolarity, "-5", 0.0f},
    {morlane::kLanePolarity, "0.5", 0.5f},  {morlane::kLaneDivisions, "1e30", 3.0f},
    {morlane::kLaneDivisions, "-1", 0.0f},  {morlane::kLaneDivisions, "2.5", 2.5f},
    {morlane::kLaneType, "1e30", 5.0f},     {morlane::kLaneType, "-1e30", 0.0f},
    {morlane::kLaneType, "7", 5.0f},        {morlane::kLaneType, "3.9", 3.9f},
};

// A "Sequencer" element whose pattern 0 holds the case's value at step 3 of its lane.
juce::String sequencerWith(const LaneCase& c)
{
    juce::String lanes;
    for (int lane = 0; lane < morlane::kNumLanes; ++lane)
        lanes << "<LANE><STEP id=\"3\" value=\"" << (lane == c.lane ? c.text : "0") << "\"/></LANE>";
    return "<Sequencer><Pattern length=\"8\">" + lanes + "</Pattern></Sequencer>";
}

juce::MemoryBlock chunkAround(const juce::String& document)
{
    juce::MemoryOutputStream out;
    const auto text = document.toStdString();
    out.writeInt(static_cast<int>(morlane::StateDocument::kChunkMagic));
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

TEST(LaneRanges, StatesAndPresetsBringEveryLaneValueIntoItsRange)
{
    const auto folder = testing_support::makeUniqueFolder("pulsane_lane_ranges");
    for (const auto& c : kLaneCases)
    {
        SCOPED_TRACE(testing::Message() << "lane " << c.lane << " value " << c.text);

        Instance restored;
        const auto chunk = chunkAround("<Morlane>" + sequencerWith(c) + "</Morlane>");
        restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
        EXPECT_EQ(restored.sequencerData.stepValues[0][c.lane][3].load(), c.expected) << "state";

        Instance loaded;
        const auto preset = folder.getChildFile("Crafted.ml");
        ASSERT_TRUE(preset.replaceWithText("<Morlane product=\"" + morlane::kProductName + "\">" + sequencerWith(c) +
                                           "</Morlane>"));
        loaded.presetManager.loadPreset(preset);
        EXPECT_EQ(loaded.sequencerData.stepValues[0][c.lane][3].load(), c.expected) << "preset";
    }
    folder.deleteRecursively();
}

// The factory presets lie within every range: loading one stores exactly the
// numbers its file holds, so they play as they always did.
TEST(LaneRanges, FactoryPresetsLoadBitForBit)
{
#ifdef PULSANE_FACTORY_PRESET_DIR
    const auto presets = juce::File(PULSANE_FACTORY_PRESET_DIR).findChildFiles(juce::File::findFiles, false, "*.ml");
#else
    const juce::Array<juce::File> presets;
#endif
    if (presets.isEmpty())
        GTEST_SKIP() << "the factory presets are generated only in trees that build the tools";

    for (const auto& file : presets)
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        const auto document = juce::parseXML(file);
        ASSERT_NE(document, nullptr);
        Instance processor;
        processor.presetManager.loadPreset(file);

        int compared = 0;
        int p = 0;
        for (auto* pattern : document->getChildByName("Sequencer")->getChildIterator())
        {
            int l = 0;
            for (auto* lane : pattern->getChildIterator())
            {
                for (auto* step : lane->getChildIterator())
                {
                    const auto s = step->getIntAttribute("id");
                    const auto written = static_cast<float>(step->getDoubleAttribute("value"));
                    ASSERT_EQ(testing_support::bitsOf(processor.sequencerData.stepValues[p][l][s].load()),
                              testing_support::bitsOf(written))
                        << "pattern " << p << " lane " << l << " step " << s;
                    ++compared;
                }
                ++l;
            }
            ++p;
        }
        EXPECT_EQ(compared, morlane::kNumPatterns * morlane::kNumLanes * morlane::kMaxSteps);
    }
}
} // namespace
