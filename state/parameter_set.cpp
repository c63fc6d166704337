/*
 * Turns each row of the parameter table into a host parameter, with the factory function chosen by
 * the row's kind and any kind other than integer or choice taken as continuous.
 */
#include "state/parameter_set.h"

#include "engine/parameter_table.h"
#include "state/parameter_factory.h"

namespace morlane
{
void addPluginParameters(juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& p : kParameterTable)
    {
        if (p.kind == ParameterKind::integer)
            parameters.createAndAddParameter(createIntegerParameter(
                p.versionHint, p.id, p.name, {static_cast<int>(p.minimum), static_cast<int>(p.maximum)},
                static_cast<int>(p.defaultValue), p.unit));
        else if (p.kind == ParameterKind::choice)
            parameters.createAndAddParameter(createChoiceParameter(p.versionHint, p.id, p.name,
                                                                   juce::StringArray(p.choices, p.numChoices),
                                                                   static_cast<int>(p.defaultValue)));
        else
            parameters.createAndAddParameter(createContinuousParameter(
                p.versionHint, p.id, p.name, {p.minimum, p.maximum}, p.defaultValue, p.unit, p.mapping));
    }
    // Assigned after the loop because JUCE expects every parameter to be created before the tree
    // is given its state.
    parameters.state = juce::ValueTree("Parameters");
}
} // namespace morlane
