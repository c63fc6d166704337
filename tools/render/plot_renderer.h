#pragma once

#include "offline_render.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace morlane
{
// The signals of a render reduced to one minimum and maximum per picture
// column (all channels together), filled block by block while rendering.
struct PlotColumns
{
    static constexpr int kDefaultColumns = 1380; // one per pixel of the plot's width

    PlotColumns(int numColumns, juce::int64 lengthInSamples);

    void add(juce::int64 firstSample, int count, const juce::AudioBuffer<float>& input,
             const juce::AudioBuffer<float>& output, const float* gain);

    struct Range
    {
        float low = 0.0f, high = 0.0f;
        double sum = 0.0, sumOfSquares = 0.0;
        int count = 0;
        bool used = false;
        void include(float value);
        float mean() const { return count > 0 ? static_cast<float>(sum / count) : 0.0f; }
        float rms() const { return count > 0 ? static_cast<float>(std::sqrt(sumOfSquares / count)) : 0.0f; }
    };

    int columns;
    juce::int64 length;
    std::vector<Range> input, output, gain;
    // The samples where the pattern restarted (in the MIDI and audio trigger modes), in order.
    std::vector<juce::int64> triggers;
};

// What the picture says besides the signals.
struct PlotInfo
{
    juce::String title, settings;
    double sampleRate = 48000.0;
    juce::int64 lengthInSamples = 0;
    int numChannels = 2;
    double bpm = 120.0, startPpq = 0.0;
    int rateNumerator = 1, rateDenominator = 16;
    double swing = 0.5;
    int patternLength = 32;
    // The MIDI or audio trigger mode: the steps run from each trigger, not from the bar grid.
    bool triggered = false;
    bool oneShot = false;
    SignalLevels inputLevels, outputLevels;
};

// Draws input and output waveforms and the applied gain over time with the
// step grid, in the plug-in's palette and typeface.
juce::Image drawRenderPlot(const PlotColumns& columns, const PlotInfo& info);

// Step boundaries between two transport positions (quarter notes), each with
// the number of the step that starts there (0-based, wrapped at the pattern
// length). Steps come in pairs; swing is the first step's share of a pair.
struct StepBoundary
{
    double ppq;
    int step;
};
std::vector<StepBoundary> stepBoundaries(double fromPpq, double toPpq, int numerator, int denominator, double swing,
                                         int patternLength);
} // namespace morlane
