#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace morlane
{
// Everything the command line of pulsane-render asks for. Values are in the
// units the plug-in shows (percent, milliseconds, beats per minute); an option
// that was not given stays empty and the loaded state (or the default) holds.
struct RenderOptions
{
    juce::File input, output, plot;
    juce::File preset, state;
    // Notes to play into the plug-in (a standard MIDI file), and a sidechain input
    // (an audio file at the input's rate) that the audio trigger mode listens to.
    juce::File midi, sidechain;
    std::optional<int> pattern, rateNumerator, rateDenominator;
    std::optional<double> swing, shape, lag, depth;
    // The trigger parameters: the mode and one shot as their choice index, the
    // threshold in dB, the hold-off in ms.
    std::optional<int> triggerMode, oneShot;
    std::optional<double> threshold, holdoff;
    double bpm = 120.0;
    double startPpq = 0.0;
    bool quiet = false;
    // Replace an output or plot file that exists already.
    bool force = false;
    // The output's sample format: 32-bit float, or 24- or 16-bit integer (16 with dither).
    int bits = 32;

    // Writes the built-in test signal (or the drum loop) to `output` instead of rendering.
    bool makeTestSignal = false;
    bool makeDrumLoop = false;
    double testSignalSeconds = 8.0;
};

// The outcome of reading the command line: options to run, a request for the
// help text or the version, or one message that names what is wrong.
struct ParsedCommandLine
{
    enum class Kind
    {
        run,
        help,
        version,
        error
    };

    Kind kind = Kind::error;
    RenderOptions options;
    juce::String error;
};

// Reads the arguments (the framework's list: the program's name apart, each
// argument trimmed, empty ones dropped). File names are resolved against
// `workingDirectory`. Checks the syntax and ranges of every value; whether
// files exist is checked when the render starts. --help (-h) and --version
// anywhere win over everything else. Every other option is one row of the
// option table in render_options.cpp.
ParsedCommandLine parseRenderCommandLine(const juce::ArgumentList& arguments, const juce::File& workingDirectory);

// The text printed by --help, and by --version.
juce::String renderHelpText();
juce::String renderVersionText();

// "N/D" with N in 1..16 and D in 1..32, or nothing when the text is not one.
struct RateRatio
{
    int numerator = 1, denominator = 16;
};
std::optional<RateRatio> parseRateRatio(const juce::String& text, juce::String& problem);
} // namespace morlane
