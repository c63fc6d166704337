#pragma once

namespace morlane
{
// Response curves in the remapping-function form of juce::NormalisableRange<float>:
// a map function turns a proportion (0..1) into a plain value, an unmap function
// a plain value into a proportion. Pure; safe on any thread, including audio.
float morlaneLinearMapFunction(float rangeStart, float rangeEnd, float proportion);
float morlaneLinearUnMapFunction(float rangeStart, float rangeEnd, float value);
float morlaneQuadraticMapFunction(float rangeStart, float rangeEnd, float proportion);
float morlaneQuadraticUnMapFunction(float rangeStart, float rangeEnd, float value);
float morlaneBipolarQuadraticMapFunction(float rangeStart, float rangeEnd, float proportion);
float morlaneBipolarQuadraticUnMapFunction(float rangeStart, float rangeEnd, float value);
float morlaneCubicMapFunction(float rangeStart, float rangeEnd, float proportion);
float morlaneCubicUnMapFunction(float rangeStart, float rangeEnd, float value);
} // namespace morlane
