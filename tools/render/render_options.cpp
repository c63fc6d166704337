/*
 * Turns the words of a render command line into checked options or a single error message. Each
 * option is looked up in a table whose row says whether it is a plain switch or which function
 * takes its value; that function parses the text, checks it and writes it into the options being
 * built. A small record passed to these functions remembers what was given, so that a last pass
 * can judge the combination once the whole line is read. The first problem ends the reading. Paths
 * are resolved against the working directory, but no file is opened or looked for here.
 */
#include "render_options.h"

#include "engine/identity.h"
#include "engine/parameter_table.h"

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
    // std::from_chars skips no white space, hence the trim. It also ignores the locale, so the
    // decimal separator is a point whatever the user's settings.
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    double value = 0.0;
    const char* first = s.data();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over here: "+3"
    // gives 3.
    if (*first == '+')
        ++first;
    // The fixed format leaves an exponent unread: "1e3" stops at the "e" and then fails the test
    // for leftover text.
    const auto [end, error] = std::from_chars(first, s.data() + s.size(), value, std::chars_format::fixed);
    // Leftover text fails, so "120bpm" is not read as 120, nor "1,5" as 1. The words "inf" and
    // "nan" do parse and need the finite test: a NaN would pass the callers' range checks, because
    // both comparisons with it are false.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A whole-text decimal integer, or nothing. Unlike toNumber it refuses a leading plus, and "8.0"
// fails because reading stops at the point. A minus is accepted, so callers must check the range
// themselves.
std::optional<int> toInteger(const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // A number too large for an int ends here as well, so --pattern 99999999999 is reported as not
    // a whole number rather than as out of range.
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
    // Compared with the long name that the parser hands to takeParameter, so it must be spelled
    // exactly as in optionTable.
    const char* name;
    // Both limits are themselves allowed values.
    double low, high;
    const char* unit;
    // A pointer to member lets one loop fill different fields. The optional stays empty when
    // nothing is assigned, which keeps "not given" apart from any value the user could type.
    std::optional<double> RenderOptions::*target;
};

// Threshold and hold-off take their limits from the plug-in's parameter table, while the other
// rows spell theirs out. A new row here also needs one in optionTable with takeParameter, or the
// parser reports the option as unknown.
const NumberOption numberOptions[] = {
    {"--swing", 20.0, 80.0, " %", &RenderOptions::swing},
    {"--shape", -100.0, 100.0, " %", &RenderOptions::shape},
    {"--lag", 1.0, 300.0, " ms", &RenderOptions::lag},
    {"--depth", 0.0, 200.0, " %", &RenderOptions::depth},
    {"--threshold", parameterDefinition(kTriggerThresholdIndex).minimum,
     parameterDefinition(kTriggerThresholdIndex).maximum, " dB", &RenderOptions::threshold},
    {"--holdoff", parameterDefinition(kTriggerHoldoffIndex).minimum, parameterDefinition(kTriggerHoldoffIndex).maximum,
     " ms", &RenderOptions::holdoff},
};

// A choice option: the parameter whose choice texts it takes (in any case).
struct ChoiceOption
{
    const char* name;
    ParameterIndex parameter;
    // Receives the position of the matching text among the parameter's choices, not the text
    // itself.
    std::optional<int> RenderOptions::*target;
};

const ChoiceOption choiceOptions[] = {
    {"--trigger", kTriggerModeIndex, &RenderOptions::triggerMode},
    {"--one-shot", kOneShotIndex, &RenderOptions::oneShot},
};

// A file option and where its file goes.
struct FileOption
{
    const char* name;
    juce::File RenderOptions::*target;
};

// Each name here also has a row in optionTable with takeFile. The two must stay in step: takeFile
// stores nothing for a name it does not find here.
const FileOption fileOptions[] = {
    {"--preset", &RenderOptions::preset}, {"--state", &RenderOptions::state},         {"--plot", &RenderOptions::plot},
    {"--midi", &RenderOptions::midi},     {"--sidechain", &RenderOptions::sidechain},
};

constexpr double kLowestBpm = 20.0;
constexpr double kHighestBpm = 999.0;
// Limits the distance from zero in both directions. The message in takeStartPpq repeats the number
// as text, so change both together.
constexpr double kLargestStartPpq = 1.0e6;
// In seconds, for the test signal and the drum loop alike. The message in takeSeconds repeats it
// as text.
constexpr double kLongestTestSignal = 600.0;
} // namespace

// Reads "N/D" into its two numbers, or returns nothing and sets the problem text, which stays
// untouched on success. The ratio is kept as typed and not reduced: "2/16" gives 2 and 16, not 1
// and 8.
std::optional<RateRatio> parseRateRatio(const juce::String& text, juce::String& problem)
{
    const juce::String trimmed = text.trim();
    // Exactly one slash is required. In "1/2/4" the first and last slash differ, so it is refused
    // here instead of being split at the wrong place.
    if (!trimmed.containsChar('/') || trimmed.indexOfChar('/') != trimmed.lastIndexOfChar('/'))
    {
        problem = "--rate '" + text + "' is not a ratio such as 1/16";
        return std::nullopt;
    }
    // toInteger trims each half, so "1 / 16" is accepted. A missing half, as in "/16", is empty
    // text and yields nothing.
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
    // The lower limit also keeps a zero denominator away from any later division by it.
    if (*denominator < 1 || *denominator > 32)
    {
        problem = "--rate '" + text + "': the denominator must be 1 to 32";
        return std::nullopt;
    }
    return RateRatio{*numerator, *denominator};
}

namespace
{
// What reading the command line has found so far.
struct Reading
{
    // Both references point at objects owned by parseRenderCommandLine or its caller, so a Reading
    // must not outlive that call. Writing through this one fills the result directly.
    RenderOptions& options;
    const juce::File& workingDirectory;
    bool haveInput = false, haveOutput = false;
    // The options with values given so far, by their long names.
    juce::StringArray seen;
};

// Takes an option's value into the options; an empty text when it is good, the
// message naming what is wrong otherwise.
using TakeValue = juce::String (*)(Reading& reading, const juce::String& option, const juce::String& value);

// The empty text that stands for success; the parser tests a taker's answer with isNotEmpty, so a
// real message must never be empty.
juce::String noProblem()
{
    return {};
}

juce::String takeOutput(Reading& reading, const juce::String&, const juce::String& value)
{
    if (value.isEmpty())
        return "--output needs a file name";
    // A trailing slash is caught from the text, before the path is resolved. For "takes/" the
    // message suggests "takes/out.wav".
    if (value.endsWithChar('/'))
        return "output '" + value + "' names a folder, not a file; give a file name such as '" + value + "out.wav'";
    // getChildFile keeps an absolute path as it is and resolves a relative one against the working
    // directory.
    reading.options.output = reading.workingDirectory.getChildFile(value);
    reading.haveOutput = true;
    return noProblem();
}

juce::String takeBits(Reading& reading, const juce::String&, const juce::String& value)
{
    const auto bits = toInteger(value);
    if (!bits || (*bits != 16 && *bits != 24 && *bits != 32))
        return "--bits '" + value + "' must be 16, 24 or 32";
    reading.options.bits = *bits;
    return noProblem();
}

juce::String takeFile(Reading& reading, const juce::String& option, const juce::String& value)
{
    // An empty value can arrive from "--preset=" or from a quoted empty argument. Without this
    // test getChildFile would give the working directory itself.
    if (value.isEmpty())
        return option + " needs a file name";
    for (const auto& row : fileOptions)
        if (option == row.name)
            reading.options.*(row.target) = reading.workingDirectory.getChildFile(value);
    return noProblem();
}

// The trigger mode and one shot, by their texts as the plug-in shows them.
juce::String takeChoice(Reading& reading, const juce::String& option, const juce::String& value)
{
    // Compares the value with the choice texts of the parameter in the matching row and stores the
    // index of the first one that fits. The message is built from the same texts, so it follows
    // the parameter table when choices change.
    for (const auto& row : choiceOptions)
    {
        if (option != row.name)
            continue;
        const auto& definition = parameterDefinition(row.parameter);
        juce::StringArray texts;
        for (int i = 0; i < definition.numChoices; ++i)
        {
            // Collected for the message below, which is reached only when no choice matched and
            // the list is therefore complete.
            texts.add(juce::String(definition.choices[i]).toLowerCase());
            if (value.trim().equalsIgnoreCase(definition.choices[i]))
            {
                reading.options.*(row.target) = i;
                return noProblem();
            }
        }
        // Joins all texts but the last with commas and puts "or" before the last: three texts a, b
        // and c read "a, b or c", and two read "a or b".
        return option + " '" + value + "' must be " + texts.joinIntoString(", ", 0, texts.size() - 1) + " or " +
               texts[texts.size() - 1];
    }
    return noProblem();
}

juce::String takePattern(Reading& reading, const juce::String&, const juce::String& value)
{
    const auto pattern = toInteger(value);
    if (!pattern)
        return "--pattern '" + value + "' is not a whole number";
    if (*pattern < 1 || *pattern > 8)
        return "--pattern " + value + " is out of range (1 to 8)";
    // Stored as typed, counting from 1; code that indexes patterns from 0 has to subtract one.
    reading.options.pattern = *pattern;
    return noProblem();
}

juce::String takeRate(Reading& reading, const juce::String&, const juce::String& value)
{
    juce::String problem;
    const auto ratio = parseRateRatio(value, problem);
    if (!ratio)
        return problem;
    // Written only after both halves have passed, so a refused ratio never leaves half of itself
    // in the options.
    reading.options.rateNumerator = ratio->numerator;
    reading.options.rateDenominator = ratio->denominator;
    return noProblem();
}

juce::String takeBpm(Reading& reading, const juce::String&, const juce::String& value)
{
    const auto bpm = toNumber(value);
    if (!bpm)
        return "--bpm '" + value + "' is not a number";
    if (*bpm < kLowestBpm || *bpm > kHighestBpm)
        return "--bpm " + value + " is out of range (" + rangeText(kLowestBpm, kHighestBpm, "") + ")";
    reading.options.bpm = *bpm;
    return noProblem();
}

juce::String takeStartPpq(Reading& reading, const juce::String&, const juce::String& value)
{
    const auto ppq = toNumber(value);
    if (!ppq)
        return "--start-ppq '" + value + "' is not a number";
    // The absolute value checks both directions at once; negative positions are valid and mean
    // pre-roll.
    if (std::abs(*ppq) > kLargestStartPpq)
        return "--start-ppq " + value + " is out of range (-1000000 to 1000000)";
    reading.options.startPpq = *ppq;
    return noProblem();
}

juce::String takeSeconds(Reading& reading, const juce::String&, const juce::String& value)
{
    const auto seconds = toNumber(value);
    if (!seconds)
        return "--seconds '" + value + "' is not a number";
    // Zero is excluded, since it would make a signal without samples, while the upper limit itself
    // is allowed.
    if (*seconds <= 0.0 || *seconds > kLongestTestSignal)
        return "--seconds " + value + " is out of range (more than 0, at most 600)";
    reading.options.testSignalSeconds = *seconds;
    return noProblem();
}

// Swing, shape, lag and depth, each within its row of numberOptions.
juce::String takeParameter(Reading& reading, const juce::String& option, const juce::String& value)
{
    // --threshold and --holdoff come through here too. The value is stored in the unit of its row,
    // without scaling: --swing 62 is kept as 62, not as 0.62.
    for (const auto& row : numberOptions)
    {
        if (option != row.name)
            continue;
        const auto number = toNumber(value);
        if (!number)
            return option + " '" + value + "' is not a number";
        if (*number < row.low || *number > row.high)
            return option + " " + value + " is out of range (" + rangeText(row.low, row.high, row.unit) + ")";
        reading.options.*(row.target) = *number;
    }
    return noProblem();
}

// Every option of the command line but --help and --version: its long name, its short one if it
// has one, and what takes its value (none for a switch).
struct OptionRow
{
    const char* longName;
    const char* shortName;
    // A null pointer marks a switch. The parser tests for it before calling, and then neither
    // reads a value nor records the option as seen.
    TakeValue take;
};

// A row with takeParameter, takeChoice or takeFile needs a matching row in that function's own
// table, and a switch needs a branch in takeSwitch. Otherwise the option is accepted but has no
// effect.
const OptionRow optionTable[] = {
    {"--output", "-o", takeOutput},
    {"--quiet", "-q", nullptr},
    {"--force", "-f", nullptr},
    {"--make-test-signal", nullptr, nullptr},
    {"--bits", nullptr, takeBits},
    {"--preset", nullptr, takeFile},
    {"--state", nullptr, takeFile},
    {"--plot", nullptr, takeFile},
    {"--pattern", nullptr, takePattern},
    {"--rate", nullptr, takeRate},
    {"--bpm", nullptr, takeBpm},
    {"--swing", nullptr, takeParameter},
    {"--shape", nullptr, takeParameter},
    {"--lag", nullptr, takeParameter},
    {"--depth", nullptr, takeParameter},
    {"--start-ppq", nullptr, takeStartPpq},
    {"--seconds", nullptr, takeSeconds},
    {"--midi", nullptr, takeFile},
    {"--sidechain", nullptr, takeFile},
    {"--trigger", nullptr, takeChoice},
    {"--threshold", nullptr, takeParameter},
    {"--holdoff", nullptr, takeParameter},
    {"--one-shot", nullptr, takeChoice},
    {"--make-drum-loop", nullptr, nullptr},
};

// Expects the long name from the table row, so "-q" arrives as "--quiet". Setting a flag twice
// changes nothing, which is why repeated switches are not refused.
void takeSwitch(RenderOptions& options, const juce::String& name)
{
    if (name == "--quiet")
        options.quiet = true;
    else if (name == "--force")
        options.force = true;
    else if (name == "--make-test-signal")
        options.makeTestSignal = true;
    else if (name == "--make-drum-loop")
        options.makeDrumLoop = true;
}

// Matches the exact spelling, including case, and returns null for an unknown name. The pointer
// leads into the static table and stays valid.
const OptionRow* findOption(const juce::String& name)
{
    for (const auto& row : optionTable)
        if (name == row.longName || (row.shortName != nullptr && name == row.shortName))
            return &row;
    return nullptr;
}

// What the options read together ask for, or why they cannot go together.
juce::String checkCombination(const Reading& reading)
{
    const auto& options = reading.options;
    if (options.makeTestSignal && options.makeDrumLoop)
        return "--make-test-signal and --make-drum-loop both given; choose one";
    // The two makers are settled completely in this branch, so the rules below apply to real
    // renders only. --quiet and --force pass unmentioned, because switches are not entered in the
    // seen list.
    if (options.makeTestSignal || options.makeDrumLoop)
    {
        const juce::String maker = options.makeTestSignal ? "--make-test-signal" : "--make-drum-loop";
        if (reading.haveInput)
            return maker + " takes no input file";
        // Options that shape a render mean nothing here: say so rather than ignore them.
        for (const auto& option : reading.seen)
            if (option != "--output" && option != "--seconds" && option != "--bits")
                return maker + " does not use " + option;
        if (!reading.haveOutput)
            return maker + " needs -o FILE.wav";
        return noProblem();
    }
    if (reading.seen.contains("--seconds"))
        return "--seconds goes with --make-test-signal or --make-drum-loop only";
    if (!reading.haveInput)
        return "no input file given (see --help)";
    if (!reading.haveOutput)
        return "no output file given: add -o OUTPUT.wav";
    // A default-constructed File means that the option was not given.
    if (options.preset != juce::File() && options.state != juce::File())
        return "--preset and --state both given; choose one";
    return noProblem();
}
} // namespace

ParsedCommandLine parseRenderCommandLine(const juce::ArgumentList& arguments, const juce::File& workingDirectory)
{
    ParsedCommandLine result;
    // Refers to the options inside the result, so what the takers store needs no copying back
    // afterwards.
    Reading reading{result.options, workingDirectory, false, false, {}};
    // Returns a copy of the result marked as an error, so "return fail(...)" stops at the first
    // problem. Options read before it remain filled in but have not been checked together; only
    // the run kind promises that.
    const auto fail = [&result](const juce::String& message)
    {
        result.kind = ParsedCommandLine::Kind::error;
        result.error = message;
        return result;
    };

    // Compared as text: the framework's own matching of short options ("-h")
    // takes any short option holding a digit 1 for it.
    for (const auto& argument : arguments.arguments)
        if (argument.text == "--help" || argument.text == "-h")
        {
            result.kind = ParsedCommandLine::Kind::help;
            return result;
        }
    // A separate pass after the one for help, so help wins when both are given. Either wins over
    // mistakes elsewhere on the line, and is found even where it stands as another option's value.
    for (const auto& argument : arguments.arguments)
        if (argument.text == "--version")
        {
            result.kind = ParsedCommandLine::Kind::version;
            return result;
        }

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto argument = arguments[i];
        // A lone dash counts as an input name, not as an option.
        if (!argument.isOption() || argument.text == "-")
        {
            if (reading.haveInput)
                return fail("more than one input file given ('" + result.options.input.getFileName() + "' and '" +
                            argument.text + "')");
            result.options.input = workingDirectory.getChildFile(argument.text);
            reading.haveInput = true;
            continue;
        }

        // "--name=value" gives the value inline; any other option takes the next argument.
        const bool inlineValue = argument.isLongOption() && argument.text.containsChar('=');
        // "--rate=1/8" gives the name "--rate" and the value "1/8". The short form has no inline
        // value: "-o=x.wav" is looked up whole and reported as unknown.
        const auto name = inlineValue ? argument.text.upToFirstOccurrenceOf("=", false, false) : argument.text;
        const auto* row = findOption(name);
        if (row == nullptr)
            return fail("unknown option '" + name + "'");
        if (row->take == nullptr)
        {
            if (inlineValue)
                return fail(name + " takes no value");
            takeSwitch(result.options, row->longName);
            continue;
        }

        // The next argument is taken whatever it begins with, which lets negative numbers through:
        // in "--shape -20" the "-20" is the value, not an option. The increment keeps the loop
        // from reading it again.
        juce::String value;
        if (inlineValue)
            value = argument.getLongOptionValue();
        else if (i + 1 < arguments.size())
            value = arguments[++i].text;
        else
            return fail(name + " needs a value");

        // From here on the long name is used, so "-o a.wav --output b.wav" is recognised as the
        // same option given twice.
        const juce::String option{row->longName};
        if (reading.seen.contains(option))
            return fail(option + " given more than once");
        reading.seen.add(option);
        if (const auto problem = row->take(reading, option, value); problem.isNotEmpty())
            return fail(problem);
    }

    if (const auto problem = checkCombination(reading); problem.isNotEmpty())
        return fail(problem);
    // Set last, so the run kind is reached only when each argument and their combination have
    // passed.
    result.kind = ParsedCommandLine::Kind::run;
    return result;
}

juce::String renderVersionText()
{
    return "pulsane-render (" + kProductName + ") " + kProductVersion + "\n";
}

juce::String renderHelpText()
{
    // A raw string, printed as it stands, including backslashes and line breaks; it ends at the
    // first closing parenthesis followed directly by a double quote, so the text must not contain
    // that pair. Ranges and defaults are typed in by hand here and do not follow the tables and
    // constants above when those change.
    return R"(pulsane-render: runs Pulsane v3 over an audio file, offline.

Usage:
  pulsane-render INPUT -o OUTPUT.wav [options]
  pulsane-render --make-test-signal -o FILE.wav [--seconds S] [--bits B]
  pulsane-render --make-drum-loop -o FILE.wav [--seconds S] [--bits B]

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
  --trigger MODE         what starts the pattern: sync (the bar grid, the
                         default), midi (each note of --midi) or audio (each
                         transient of the sidechain, else of the input)
  --threshold DB         trigger threshold, -60 to 0 dB
  --holdoff MS           trigger hold-off, 10 to 1000 ms
  --one-shot on|off      in the midi and audio modes, play one pass of the
                         pattern per trigger, then hold
  --midi FILE.mid        play the notes of a standard MIDI file (all tracks,
                         all channels) into the plug-in at their times: notes
                         36 to 43 (C1 to G1) choose patterns 1 to 8, and in
                         the midi mode every note restarts the pattern. The
                         file's own tempo map times the notes; a file without
                         one is played at --bpm. Its time 0 is the input's
                         first sample; notes after the input's end are left out
  --sidechain FILE       a mono or stereo audio file at the input's sample
                         rate on the sidechain input, which the audio mode
                         listens to instead of the input (silence after its
                         end)
  --plot FILE.png        also draw the input, the output and the applied gain
                         over time with the step grid into a PNG picture
  -q, --quiet            print nothing but errors
  --make-test-signal     write the built-in test signal (a stereo chord) to
                         -o FILE.wav instead of rendering; --seconds sets its
                         length (default 8)
  --make-drum-loop       write the built-in drum loop the same way: two bars at
                         120 BPM, kicks off the grid and a hi-hat 30 dB below
                         them on every eighth note
  -h, --help             show this text
  --version              show the version

Options given on the command line override the preset or state. Without them
every parameter keeps the plug-in's default (pattern 1, rate 1/16, swing 50 %,
shape 0 %, lag 5 ms, depth 100 %, trigger sync, threshold -24 dB, hold-off
50 ms, one shot off).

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
  pulsane-render pad.wav -o pad-played.wav --midi notes.mid --trigger midi
  pulsane-render pad.wav -o pad-ducked.wav --sidechain drums.wav --trigger audio
)";
}
} // namespace morlane
