/*
 * Gives each host parameter its ID, display name, range, default and unit; the order of the calls
 * is the order of registration, and so the index order hosts see.
 */
#include "core/parameters.h"

#include "toolkit/parameters/parameter_factory.h"

namespace morlane
{
// The pattern number counts from 1, and its eight values just fill the three bits in which
// AudioPeaks publishes a pattern.
void addPluginParameters(juce::AudioProcessorValueTreeState& parameters)
{
    // Version hint 0 throughout: the set has never changed since the first release.
    parameters.createAndAddParameter(
        createIntegerParameter(0, kParameter_PatternNumber, "Pattern", {1, 8}, 1, ParameterUnit::Text));
    parameters.createAndAddParameter(
        createIntegerParameter(0, kParameter_SequencerRateN, "Seq Rate Num", {1, 16}, 1, ParameterUnit::Text));
    // The range starts at 1, so the value can serve as a divisor; the defaults make a rate of
    // 1/16.
    parameters.createAndAddParameter(
        createIntegerParameter(0, kParameter_SequencerRateD, "Seq Rate Denom", {1, 32}, 16, ParameterUnit::Text));
    parameters.createAndAddParameter(createContinuousParameter(0, kParameter_SequencerSwing, "Seq Swing",
                                                               {20.0f, 80.0f}, 50.0f, ParameterUnit::Percent,
                                                               ParameterMapping::Linear));
    parameters.createAndAddParameter(createContinuousParameter(0, kParameter_EnvelopeShape, "Envelope Shape",
                                                               {-100.0f, 100.0f}, 0.0f, ParameterUnit::BipolarPercent,
                                                               ParameterMapping::Linear));
    // The default of 5 ms would sit only 4/299, about 1.3 %, up a linear range.
    parameters.createAndAddParameter(createContinuousParameter(0, kParameter_EnvelopeLag, "Envelope Lag",
                                                               {1.0f, 300.0f}, 5.0f, ParameterUnit::Millisecond,
                                                               ParameterMapping::Cubic));
    // AudioPeaks::kMaxLevel is 2.0 to hold this 200 % end; a larger maximum here would be clipped
    // in the published peaks.
    parameters.createAndAddParameter(createContinuousParameter(0, kParameter_EnvelopeDepth, "Envelope Depth",
                                                               {0.0f, 200.0f}, 100.0f, ParameterUnit::Percent,
                                                               ParameterMapping::Linear));
}
} // namespace morlane
