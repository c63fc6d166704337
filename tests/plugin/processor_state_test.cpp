// The processor's state as the host meets it: its chunk and its preset library are the
// state layer's (whose rules the state tests check), wired to this instance's parts.
#include "engine/identity.h"
#include "plugin/shell/processor.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using Processor = MorlaneTemplateAudioProcessor;

juce::MemoryBlock chunkOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

TEST(ProcessorState, ChunkIsTheStateLayersAndRestoresIntoAnotherInstance)
{
    Processor processor;
    testing_support::BareInstance parts;
    EXPECT_EQ(chunkOf(processor), chunkOf(parts));
    testing_support::mark(processor);
    testing_support::mark(parts);
    EXPECT_EQ(chunkOf(processor), chunkOf(parts));

    // A state the readers keep as it is (every value inside its lane's range).
    std::mt19937 random(17);
    testing_support::randomise(processor, random);
    const auto chunk = chunkOf(processor);
    Processor restored;
    restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    EXPECT_EQ(chunkOf(restored), chunk);
    EXPECT_EQ(restored.presetManager.presetPath, "/marked/Marked.ml");

    // A damaged chunk changes nothing.
    const auto before = testing_support::capture(restored);
    restored.setStateInformation(chunk.getData(), 7);
    restored.setStateInformation(nullptr, 0);
    EXPECT_TRUE(testing_support::capture(restored) == before);
}

TEST(ProcessorState, PresetLibraryStartsAtTheDefaultPresetWithoutReadingItAndRecordsLoads)
{
    Processor processor;
    EXPECT_EQ(processor.presetManager.presetPath, morlane::kDefaultPresetPath);
    EXPECT_EQ(processor.presetManager.laneCount, 4);
    EXPECT_EQ(processor.presetManager.laneNames, (morlane::LaneNames{"level", "polarity", "divisions", "type"}));
    EXPECT_EQ(processor.presetManager.sequencerData, &processor.sequencerData);
    EXPECT_EQ(&processor.presetManager.parameters, &processor.parameters);
    EXPECT_EQ(processor.presetManager.editHistory, &processor.editHistory);
    EXPECT_EQ(processor.parameters.state.getType().toString(), "Parameters");
}
} // namespace
