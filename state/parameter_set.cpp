/*
 * Turns each row of the parameter table into an integer or continuous parameter, in table order,
 * so reordering rows changes the host's indices.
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
        if (p.isInteger)
            parameters.createAndAddParameter(createIntegerParameter(
                kParameterVersionHint, p.id, p.name, {static_cast<int>(p.minimum), static_cast<int>(p.maximum)},
                static_cast<int>(p.defaultValue), p.unit));
        else
            parameters.createAndAddParameter(createContinuousParameter(
                kParameterVersionHint, p.id, p.name, {p.minimum, p.maximum}, p.defaultValue, p.unit, p.mapping));
    }
    // Assigned after the loop so that the new tree is connected to parameters that already exist.
    parameters.state = juce::ValueTree("Parameters");
}
} // namespace morlane
