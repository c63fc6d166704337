// The trigger parameters in states and presets, both ways: what the first release wrote
// (without them) restores them to their defaults, whatever they were, while its seven
// keep their rules; what this release writes names them beside the seven, in the form
// the first release's reader passes over (it takes each parameter it knows by its "id").

#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "engine/state_document.h"
#include "support/engine/temporary_home.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

namespace
{
using Instance = testing_support::BareInstance;
using testing_support::setParameter;

float valueOf(Instance& instance, const juce::String& id)
{
    return instance.parameters.getRawParameterValue(id)->load();
}

// The four away from their defaults, and the swing.
void moveEverything(Instance& instance)
{
    setParameter(instance, morlane::kParameter_TriggerMode, 1.0f);
    setParameter(instance, morlane::kParameter_TriggerThreshold, -40.0f);
    setParameter(instance, morlane::kParameter_TriggerHoldoff, 300.0f);
    setParameter(instance, morlane::kParameter_OneShot, 1.0f);
    setParameter(instance, morlane::kParameter_SequencerSwing, 70.0f);
}

void expectTriggerDefaults(Instance& instance)
{
    for (const auto index : {morlane::kTriggerModeIndex, morlane::kTriggerThresholdIndex,
                             morlane::kTriggerHoldoffIndex, morlane::kOneShotIndex})
    {
        const auto& definition = morlane::parameterDefinition(index);
        EXPECT_EQ(valueOf(instance, definition.id), definition.defaultValue) << definition.id;
    }
}

// The first release's parameter element: the seven but the swing, which it lacks here.
const juce::String kFirstReleaseParameters =
    "<Parameters><PARAM id=\"PatternNumber\" value=\"2.0\"/><PARAM id=\"SequencerRateNum\" value=\"1.0\"/>"
    "<PARAM id=\"SequencerRateDenom\" value=\"8.0\"/><PARAM id=\"EnvelopeShape\" value=\"0.0\"/>"
    "<PARAM id=\"EnvelopeLag\" value=\"5.0\"/><PARAM id=\"EnvelopeDepth\" value=\"100.0\"/></Parameters>";

TEST(TriggerParametersState, AFirstReleaseStateRestoresThemToTheirDefaults)
{
    Instance instance;
    moveEverything(instance);
    const auto text = "<Morlane presetPath=\"/x/Old.ml\">" + kFirstReleaseParameters + "</Morlane>";
    const auto root = juce::parseXML(text);
    ASSERT_NE(root, nullptr);
    juce::MemoryBlock chunk;
    morlane::StateDocument::writeChunk(*root, chunk);
    ASSERT_TRUE(instance.restoreState(chunk.getData(), static_cast<int>(chunk.getSize())));

    expectTriggerDefaults(instance);
    EXPECT_EQ(valueOf(instance, morlane::kParameter_PatternNumber), 2.0f);
    // A first-release parameter the state does not name keeps its value, as it always did.
    EXPECT_EQ(valueOf(instance, morlane::kParameter_SequencerSwing), 70.0f);
}

TEST(TriggerParametersState, AFirstReleasePresetLoadsThemAtTheirDefaults)
{
    const testing_support::TemporaryHome home;
    const auto file = home.folder.getChildFile("Old.ml");
    ASSERT_TRUE(file.replaceWithText("<Morlane product=\"Pulsane v3\" version=\"3.0.1\">" + kFirstReleaseParameters +
                                     "</Morlane>"));
    Instance instance;
    moveEverything(instance);
    instance.presetManager.loadPreset(file);
    expectTriggerDefaults(instance);
    EXPECT_EQ(instance.presetManager.presetPath, file.getFullPathName());
}

// Saved and read back, in a state and in a preset: the four as they were, each a "PARAM"
// with an "id" and a "value" only, as the first release's seven are.
TEST(TriggerParametersState, StatesAndPresetsOfThisReleaseCarryThem)
{
    const testing_support::TemporaryHome home;
    Instance saved;
    moveEverything(saved);
    juce::MemoryBlock chunk;
    saved.writeState(chunk);
    const auto preset = home.folder.getChildFile("New.ml");
    ASSERT_TRUE(saved.presetManager.savePreset(preset));

    const auto stateDocument = morlane::StateDocument::parseChunk(chunk.getData(), static_cast<int>(chunk.getSize()));
    const auto presetDocument = juce::parseXML(preset);
    for (const auto* document : {stateDocument.get(), presetDocument.get()})
    {
        ASSERT_NE(document, nullptr);
        const auto* parameters = document->getChildByName("Parameters");
        ASSERT_NE(parameters, nullptr);
        EXPECT_EQ(parameters->getNumChildElements(), morlane::kNumParameters);
        for (const auto* parameter : parameters->getChildIterator())
        {
            EXPECT_EQ(parameter->getTagName(), "PARAM");
            EXPECT_EQ(parameter->getNumAttributes(), 2);
        }
        EXPECT_EQ(parameters->getChildByAttribute("id", "TriggerMode")->getDoubleAttribute("value"), 1.0);
        EXPECT_EQ(parameters->getChildByAttribute("id", "OneShot")->getDoubleAttribute("value"), 1.0);
    }

    Instance fromState, fromPreset;
    ASSERT_TRUE(fromState.restoreState(chunk.getData(), static_cast<int>(chunk.getSize())));
    fromPreset.presetManager.loadPreset(preset);
    for (auto* restored : {&fromState, &fromPreset})
        EXPECT_EQ(testing_support::capture(*restored).parameters, testing_support::capture(saved).parameters);
}
} // namespace
