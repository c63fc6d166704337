/*
 * Turns the arguments of pulsane-render into a RenderOptions, a request for help or one error
 * message. parseRenderCommandLine walks the arguments once from left to right, sorts each into
 * input file, flag or option with a value, then checks and stores it. The helpers for numbers and
 * ratios return nothing for text they cannot read completely, and the parser turns that into a
 * message. Rules that join several arguments wait until the loop is over, so the order of the
 * options does not matter to them. The first problem found ends the parse.
 */
#include "render_options.h"

#include <charconv>
#include <cmath>
#include <string>

namespace morlane
{
namespace
{
// A whole-text number in plain decimal notation, or nothing.
std::optional<double> toNumber(const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    double value = 0.0;
    const char* first = s.data();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over: "+12.5" gives
    // 12.5.
    if (*first == '+')
        ++first;
    // from_chars ignores the locale, so the decimal mark is always a point. The fixed format stops
    // at an exponent: "1e3" reads as 1 with "e3" left over, which the test of `end` rejects.
    const auto [end, error] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan". They are refused because a NaN is neither below nor
    // above a bound and would pass the range checks of the parser.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The same for whole numbers in base 10. "16" passes; "16.0" leaves text over, "+16" has a sign
// from_chars does not take, and a number too large for an int comes back as an error, so these
// give nothing.
std::optional<int> toInteger(const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

juce::String rangeText(double low, double high, const juce::String& unit)
{
    return juce::String(low) + " to " + juce::String(high) + unit;
}

// A number option: its name, range and unit as the plug-in shows them.
struct NumberOption
{
    const char* name;
    double low, high;
    const char* unit;
    // The field of RenderOptions that receives the value. A pointer to member names it without an
    // object, so the constant table works with whichever options object is being filled.
    std::optional<double> RenderOptions::*target;
};

// Both bounds are allowed values. Each name must also stand in the `valued` list of
// parseRenderCommandLine, or the option is refused as unknown before this table is searched.
const NumberOption numberOptions[] = {
    {"--swing", 20.0, 80.0, " %", &RenderOptions::swing},
    {"--shape", -100.0, 100.0, " %", &RenderOptions::shape},
    {"--lag", 1.0, 300.0, " ms", &RenderOptions::lag},
    {"--depth", 0.0, 200.0, " %", &RenderOptions::depth},
};

// The error texts for --start-ppq and --seconds and the tempo range in the help text repeat these
// limits by hand, so they have to change together.
constexpr double kLowestBpm = 20.0;
constexpr double kHighestBpm = 999.0;
constexpr double kLargestStartPpq = 1.0e6;
constexpr double kLongestTestSignal = 600.0;
} // namespace

// On failure `problem` holds a complete message, ready to show; on success it is left untouched.
// The ratio is kept as given, not reduced: "2/16" yields 2 and 16.
std::optional<RateRatio> parseRateRatio(const juce::String& text, juce::String& problem)
{
    const juce::String trimmed = text.trim();
    // Exactly one slash is allowed, so the first and the last must be the same one. "1/16/2" has
    // them at positions 1 and 4 and is refused.
    if (!trimmed.containsChar('/') || trimmed.indexOfChar('/') != trimmed.lastIndexOfChar('/'))
    {
        problem = "--rate '" + text + "' is not a ratio such as 1/16";
        return std::nullopt;
    }
    // toInteger trims each side, so "1 / 16" is accepted. "/16" has an empty numerator and gets
    // the message about two whole numbers.
    const auto numerator = toInteger(trimmed.upToFirstOccurrenceOf("/", false, false));
    const auto denominator = toInteger(trimmed.fromFirstOccurrenceOf("/", false, false));
    if (!numerator || !denominator)
    {
        problem = "--rate '" + text + "' is not a ratio of two whole numbers such as 1/16";
        return std::nullopt;
    }
    if (*numerator < 1 || *numerator > 16)
    {
        problem = "--rate '" + text + "': the numerator must be 1 to 16";
        return std::nullopt;
    }
    if (*denominator < 1 || *denominator > 32)
    {
        problem = "--rate '" + text + "': the denominator must be 1 to 32";
        return std::nullopt;
    }
    return RateRatio{*numerator, *denominator};
}

ParsedCommandLine parseRenderCommandLine(const juce::StringArray& arguments, const juce::File& workingDirectory)
{
    ParsedCommandLine result;
    auto& options = result.options;
    // Lets a check end the parse in one statement: it marks the result as an error and returns a
    // copy. Options read before the mistake stay in that copy, so `kind` must be looked at before
    // they are used.
    const auto fail = [&result](const juce::String& message)
    {
        result.kind = ParsedCommandLine::Kind::error;
        result.error = message;
        return result;
    };

    bool haveInput = false, haveOutput = false;
    // Long names of the options with values met so far. It catches repeats during the loop and
    // tells the checks after it what was given. Flags such as --force are not entered, so
    // repeating one does no harm.
    juce::StringArray seen;

    for (int i = 0; i < arguments.size(); ++i)
    {
        juce::String name = arguments[i];
        std::optional<juce::String> inlineValue;

        // Help wins over whatever follows it, but not over a mistake earlier on the line, which
        // has already returned. In "--preset -h" the "-h" is taken as the value and does not get
        // here.
        if (name == "--help" || name == "-h")
        {
            result.kind = ParsedCommandLine::Kind::help;
            return result;
        }

        // A lone "-" counts as a file name, not as standard input. An input whose name begins with
        // a dash needs a path in front, such as ./-take.wav.
        if (!name.startsWith("-") || name == "-")
        {
            if (haveInput)
                return fail("more than one input file given ('" + options.input.getFileName() + "' and '" + name +
                            "')");
            options.input = workingDirectory.getChildFile(name);
            haveInput = true;
            continue;
        }

        // Only long names can carry a value after an equals sign. The split is at the first one,
        // so "--output=a=b.wav" gives the value "a=b.wav".
        if (name.startsWith("--") && name.containsChar('='))
        {
            inlineValue = name.fromFirstOccurrenceOf("=", false, false);
            name = name.upToFirstOccurrenceOf("=", false, false);
        }

        if (name == "--quiet" || name == "-q")
        {
            if (inlineValue)
                return fail(name + " takes no value");
            options.quiet = true;
            continue;
        }
        if (name == "--force" || name == "-f")
        {
            if (inlineValue)
                return fail(name + " takes no value");
            options.force = true;
            continue;
        }
        if (name == "--make-test-signal")
        {
            if (inlineValue)
                return fail(name + " takes no value");
            options.makeTestSignal = true;
            continue;
        }

        static const juce::StringArray valued{"-o",      "--output",    "--preset", "--state",   "--pattern",
                                              "--rate",  "--bpm",       "--swing",  "--shape",   "--lag",
                                              "--depth", "--start-ppq", "--plot",   "--seconds", "--bits"};
        // Tested before a value is fetched, so an unknown name is reported as such even when it is
        // the last argument.
        if (!valued.contains(name))
            return fail("unknown option '" + name + "'");

        juce::String value;
        // A following argument is taken as it stands, even with a leading dash, which is what lets
        // "--shape -50" work. Moving `i` on keeps the loop from reading it again as an input file
        // or an option.
        if (inlineValue)
            value = *inlineValue;
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return fail(name + " needs a value");

        // With -o folded into --output, "-o a.wav --output b.wav" counts as a repeat.
        const juce::String canonical = name == "-o" ? juce::String("--output") : name;
        if (seen.contains(canonical))
            return fail(canonical + " given more than once");
        seen.add(canonical);

        if (canonical == "--output")
        {
            if (value.isEmpty())
                return fail("--output needs a file name");
            if (value.endsWithChar('/'))
                return fail("output '" + value + "' names a folder, not a file; give a file name such as '" + value +
                            "out.wav'");
            options.output = workingDirectory.getChildFile(value);
            haveOutput = true;
        }
        else if (canonical == "--bits")
        {
            const auto bits = toInteger(value);
            if (!bits || (*bits != 16 && *bits != 24 && *bits != 32))
                return fail("--bits '" + value + "' must be 16, 24 or 32");
            options.bits = *bits;
        }
        else if (canonical == "--preset" || canonical == "--state" || canonical == "--plot")
        {
            if (value.isEmpty())
                return fail(canonical + " needs a file name");
            const juce::File file = workingDirectory.getChildFile(value);
            (canonical == "--preset" ? options.preset : canonical == "--state" ? options.state : options.plot) = file;
        }
        else if (canonical == "--pattern")
        {
            const auto pattern = toInteger(value);
            if (!pattern)
                return fail("--pattern '" + value + "' is not a whole number");
            if (*pattern < 1 || *pattern > 8)
                return fail("--pattern " + value + " is out of range (1 to 8)");
            options.pattern = *pattern;
        }
        else if (canonical == "--rate")
        {
            juce::String problem;
            const auto ratio = parseRateRatio(value, problem);
            if (!ratio)
                return fail(problem);
            // Both halves are set together, so neither is present without the other.
            options.rateNumerator = ratio->numerator;
            options.rateDenominator = ratio->denominator;
        }
        else if (canonical == "--bpm")
        {
            const auto bpm = toNumber(value);
            if (!bpm)
                return fail("--bpm '" + value + "' is not a number");
            if (*bpm < kLowestBpm || *bpm > kHighestBpm)
                return fail("--bpm " + value + " is out of range (" + rangeText(kLowestBpm, kHighestBpm, "") + ")");
            options.bpm = *bpm;
        }
        else if (canonical == "--start-ppq")
        {
            const auto ppq = toNumber(value);
            if (!ppq)
                return fail("--start-ppq '" + value + "' is not a number");
            if (std::abs(*ppq) > kLargestStartPpq)
                return fail("--start-ppq " + value + " is out of range (-1000000 to 1000000)");
            options.startPpq = *ppq;
        }
        else if (canonical == "--seconds")
        {
            const auto seconds = toNumber(value);
            if (!seconds)
                return fail("--seconds '" + value + "' is not a number");
            if (*seconds <= 0.0 || *seconds > kLongestTestSignal)
                return fail("--seconds " + value + " is out of range (more than 0, at most 600)");
            options.testSignalSeconds = *seconds;
        }
        else
        {
            // The names left are those in numberOptions. A name added to `valued` with neither a
            // branch above nor a row in the table would match nothing here, and its value would be
            // dropped without a message.
            for (const auto& option : numberOptions)
            {
                if (canonical != option.name)
                    continue;
                const auto number = toNumber(value);
                if (!number)
                    return fail(canonical + " '" + value + "' is not a number");
                if (*number < option.low || *number > option.high)
                    return fail(canonical + " " + value + " is out of range (" +
                                rangeText(option.low, option.high, option.unit) + ")");
                options.*(option.target) = *number;
            }
        }
    }

    // Waits for the end of the loop because --make-test-signal may stand anywhere on the line. It
    // returns before the checks for a render, which demand an input file.
    if (options.makeTestSignal)
    {
        if (haveInput)
            return fail("--make-test-signal takes no input file");
        // Options that shape a render mean nothing here: say so rather than ignore them.
        for (const auto& option : seen)
            if (option != "--output" && option != "--seconds" && option != "--bits")
                return fail("--make-test-signal does not use " + option);
        if (!haveOutput)
            return fail("--make-test-signal needs -o FILE.wav");
        result.kind = ParsedCommandLine::Kind::run;
        return result;
    }
    // testSignalSeconds has a default, so its value cannot show whether the option was given;
    // `seen` can.
    if (seen.contains("--seconds"))
        return fail("--seconds goes with --make-test-signal only");
    if (!haveInput)
        return fail("no input file given (see --help)");
    if (!haveOutput)
        return fail("no output file given: add -o OUTPUT.wav");
    // Both fields start as a default File, so a difference from File() means that the option was
    // given.
    if (options.preset != juce::File() && options.state != juce::File())
        return fail("--preset and --state both given; choose one");

    result.kind = ParsedCommandLine::Kind::run;
    return result;
}

// The ranges and defaults in this text do not follow the constants, numberOptions or
// RenderOptions; a change there has to be repeated here.
juce::String renderHelpText()
{
    return R"(pulsane-render: runs Pulsane v3 over an audio file, offline.

Usage:
  pulsane-render INPUT -o OUTPUT.wav [options]
  pulsane-render --make-test-signal -o FILE.wav [--seconds S] [--bits B]

INPUT is a mono or stereo WAV, AIFF, FLAC, Ogg Vorbis (.ogg, .oga) or MP3 file.
OUTPUT is a WAV at the input's sample rate and channel count, as long as the
input: 32-bit float unless --bits says otherwise. The host transport plays from
--start-ppq at --bpm for the whole file.

Options (values in the units the plug-in shows):
  -o, --output FILE.wav  where to write the result (never the input file)
  -f, --force            replace OUTPUT (and the plot) if it exists already;
                         without it an existing file is left alone
  --bits B               the output's samples: 32 (float, the default), 24 or
                         16 (integer; 16 with triangular dither)
  --preset FILE.ml       load a preset file, as the plug-in's preset strip does
  --state FILE           load a state chunk, as a host restores a project
  --pattern N            pattern to play, 1 to 8
  --rate N/D             step length as a ratio of a whole note, N 1 to 16,
                         D 1 to 32 (1/16 is a sixteenth note)
  --bpm BPM              tempo, 20 to 999 (default 120)
  --swing PCT            swing, 20 to 80 % (50 plays straight)
  --shape PCT            envelope shape, -100 to 100 %
  --lag MS               envelope lag, 1 to 300 ms
  --depth PCT            envelope depth, 0 to 200 %
  --start-ppq Q          transport position of the first sample, in quarter
                         notes (default 0; negative values are pre-roll)
  --plot FILE.png        also draw the input, the output and the applied gain
                         over time with the step grid into a PNG picture
  -q, --quiet            print nothing but errors
  --make-test-signal     write the built-in test signal (a stereo chord) to
                         -o FILE.wav instead of rendering; --seconds sets its
                         length (default 8)
  -h, --help             show this text

Options given on the command line override the preset or state. Without them
every parameter keeps the plug-in's default (pattern 1, rate 1/16, swing 50 %,
shape 0 %, lag 5 ms, depth 100 %).

While rendering, a progress bar (percent, elapsed and remaining time) is shown
on standard error when it is a terminal. The output and the plot are written to
hidden temporary files (.NAME.pulsane-render-PID.part) beside them and renamed
when complete, so a failed render leaves nothing behind; the next run into the
same folder removes those that a killed run left. Exit status: 0 on success, 1
when a file cannot be read or written, 2 for a mistake on the command line.

Examples:
  pulsane-render pad.aiff -o pad-gated.wav \
      --preset "$HOME/.local/share/Morlane/Pulsane v3/Presets/Factory/Trance Gate 16.ml" \
      --bpm 128 --plot pad-gated.png
  pulsane-render loop.wav -o loop-swung.wav --rate 1/8 --swing 62 --depth 150
  pulsane-render take.ogg -o take-chopped.wav --bits 24 --force
  pulsane-render --make-test-signal -o chord.wav --seconds 4
)";
}
} // namespace morlane
