// Writes the factory presets: "Default.ml" (the state of a fresh instance) and
// every preset of a description file, each through the product's own preset
// writer so the files are exactly what the loader reads.
//
//   pulsane_preset_writer <description file> <output folder>
//
// The description format is explained at the top of factory_presets.txt. Any
// error in it stops the tool with a message and a non-zero exit code, so a
// broken description breaks the build instead of shipping a broken preset.

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>

namespace
{
// Thrown for whatever stops the run, file errors included; main prints the message and returns 1.
struct DescriptionError
{
    juce::String message;
};

// Being noreturn, it lets callers go on after a check as if the condition held, without an else
// branch.
[[noreturn]] void fail(int line, const juce::String& message)
{
    throw DescriptionError{"line " + juce::String(line) + ": " + message};
}

const juce::StringArray& parameterIds()
{
    // Built on the first call, which comes after main has started, so the id constants are already
    // initialised.
    static const juce::StringArray ids{morlane::kParameter_PatternNumber,  morlane::kParameter_SequencerRateN,
                                       morlane::kParameter_SequencerRateD, morlane::kParameter_SequencerSwing,
                                       morlane::kParameter_EnvelopeShape,  morlane::kParameter_EnvelopeLag,
                                       morlane::kParameter_EnvelopeDepth};
    return ids;
}

// A filter on characters that turns away words, which getFloatValue would read as 0. Exponents
// such as "1e3" are refused too.
bool isNumber(const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly("-+.0123456789");
}

// One step token: <type><level>[x<repeats>][^], or "-" for a silent step.
struct Step
{
    // The defaults are the silent step: level 0, with type 5, the index of 'f' in parseStep's
    // letters.
    float level = 0.0f, polarity = 1.0f, divisions = 0.0f, type = 5.0f;
};

// Reads a token from both ends: type and level in front, then a closing '^', then the repeats left
// between. "r5x3^" gives type 0, level 5/9 (about 0.56), polarity 0 and divisions 2.
Step parseStep(const juce::String& token, int line)
{
    if (token == "-")
        return {};

    static const juce::String types = "rsctgf"; // ramp, steep, soft curve, triangle, gate, flat
    Step step;
    // The letter's position is the stored type number, so reordering the letters would change the
    // type of every described step.
    const int type = types.indexOfChar(token[0]);
    if (type < 0 || token.length() < 2 || !juce::CharacterFunctions::isDigit(token[1]))
        fail(line, "bad step \"" + token + "\"");
    step.type = static_cast<float>(type);
    step.level = static_cast<float>(token[1] - '0') / 9.0f;

    auto rest = token.substring(2);
    if (rest.endsWithChar('^'))
    {
        step.polarity = 0.0f;
        rest = rest.dropLastCharacters(1);
    }
    if (rest.isNotEmpty())
    {
        const int repeats = rest.substring(1).getIntValue();
        // The length test allows just one digit after the 'x', so "x02" is refused although it
        // reads as 2.
        if (!rest.startsWithChar('x') || repeats < 1 || repeats > 4 || rest.length() != 2)
            fail(line, "bad repeats in step \"" + token + "\"");
        // Stored as the count less one: "x1" gives 0, the same as no suffix, and "x4" gives 3.
        step.divisions = static_cast<float>(repeats - 1);
    }
    return step;
}

void setParameter(MorlaneTemplateAudioProcessor& processor, const juce::String& id, const juce::String& text, int line)
{
    auto* parameter = processor.parameters.getParameter(id);
    if (parameter == nullptr || !isNumber(text))
        fail(line, "bad parameter \"" + id + " " + text + "\"");
    const float value = text.getFloatValue();
    const auto& range = parameter->getNormalisableRange();
    // Checked in plain units before converting, because convertTo0to1 would quietly limit a value
    // that is out of range.
    if (value < range.start || value > range.end)
        fail(line, id + " " + text + " is outside its range");
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
}

// "pattern <1..8> <length> : <steps...>"; the steps repeat to fill all 32.
int setPattern(MorlaneTemplateAudioProcessor& processor, const juce::StringArray& tokens, int line)
{
    // A missing token reads as an empty string and so as 0, which makes the index -1 or the length
    // 0; the check below catches both before anything is stored.
    const int index = tokens[1].getIntValue() - 1;
    const int length = tokens[2].getIntValue();
    // Five tokens means at least one step, so the modulo below never divides by zero. The colon
    // must stand alone between blanks.
    if (tokens.size() < 5 || index < 0 || index >= morlane::kNumPatterns || length < 1 || length > morlane::kMaxSteps ||
        tokens[3] != ":")
        fail(line, "expected \"pattern <1..8> <1..32> : <steps>\"");

    std::vector<Step> steps;
    for (int i = 4; i < tokens.size(); ++i)
        steps.push_back(parseStep(tokens[i], line));

    auto& data = processor.sequencerData;
    data.patternLength[index].store(static_cast<float>(length));
    for (int s = 0; s < morlane::kMaxSteps; ++s)
    {
        // With three steps, step 31 takes steps[31 % 3], the second one. Steps beyond the
        // pattern's length are filled as well.
        const auto& step = steps[static_cast<size_t>(s) % steps.size()];
        data.stepValues[index][morlane::kLaneLevel][s].store(step.level);
        data.stepValues[index][morlane::kLanePolarity][s].store(step.polarity);
        data.stepValues[index][morlane::kLaneDivisions][s].store(step.divisions);
        data.stepValues[index][morlane::kLaneType][s].store(step.type);
    }
    // Zero-based, for the caller to mark this pattern as described.
    return index;
}

void save(MorlaneTemplateAudioProcessor& processor, const juce::File& file)
{
    if (!processor.presetManager.savePreset(file))
        throw DescriptionError{"cannot write " + file.getFullPathName()};
    std::cout << "wrote " << file.getFileName() << "\n";
}

// Works through the lines with one open preset at a time: a "preset" line saves the one before it
// and starts a new processor, and the lines after it change that processor. Files already saved
// stay in place if a later line fails.
void writePresets(const juce::File& description, const juce::File& folder)
{
    juce::StringArray lines;
    description.readLines(lines);
    // A file that cannot be read and an empty one both yield no lines.
    if (lines.isEmpty())
        throw DescriptionError{"cannot read " + description.getFullPathName()};

    if (!folder.createDirectory())
        throw DescriptionError{"cannot create " + folder.getFullPathName()};

    {
        MorlaneTemplateAudioProcessor fresh;
        save(fresh, folder.getChildFile("Default.ml"));
    }

    std::unique_ptr<MorlaneTemplateAudioProcessor> processor;
    juce::String name;
    std::array<bool, morlane::kNumPatterns> described{};
    // Holds "Default" from the start, so no described preset can overwrite the file just saved.
    juce::StringArray written{"Default"};

    // Checks, saves and closes the open preset; with none open, as at the first "preset" line, it
    // does nothing. A missing pattern is reported at the line that ends the preset, not where it
    // began.
    auto finish = [&](int line)
    {
        if (processor == nullptr)
            return;
        for (int p = 0; p < morlane::kNumPatterns; ++p)
            if (!described[static_cast<size_t>(p)])
                fail(line, "preset \"" + name + "\" does not describe pattern " + juce::String(p + 1));
        save(*processor, folder.getChildFile(name + ".ml"));
        processor.reset();
    };

    for (int i = 0; i < lines.size(); ++i)
    {
        const int line = i + 1;
        const auto text = lines[i].upToFirstOccurrenceOf("#", false, false).trim();
        if (text.isEmpty())
            continue;

        juce::StringArray tokens;
        // Tokens split at blanks, except inside double quotes.
        tokens.addTokens(text, " \t", "\"");
        tokens.removeEmptyStrings();

        if (tokens[0] == "preset")
        {
            finish(line);
            // Taken from the whole line instead of the tokens, so a name may contain spaces with
            // or without quotes.
            name = text.fromFirstOccurrenceOf("preset", false, false).trim().unquoted();
            if (name.isEmpty() || written.contains(name) || name.containsAnyOf("/\\"))
                fail(line, "bad or repeated preset name \"" + name + "\"");
            written.add(name);
            // A new processor for each preset, so parameters the description leaves out keep their
            // initial values and nothing carries over from the preset before.
            processor = std::make_unique<MorlaneTemplateAudioProcessor>();
            described.fill(false);
        }
        else if (processor == nullptr)
        {
            fail(line, "expected \"preset <name>\" first");
        }
        else if (tokens[0] == "pattern")
        {
            described[static_cast<size_t>(setPattern(*processor, tokens, line))] = true;
        }
        else if (parameterIds().contains(tokens[0]) && tokens.size() == 2)
        {
            setParameter(*processor, tokens[0], tokens[1], line);
        }
        else
        {
            fail(line, "unknown line \"" + text + "\"");
        }
    }
    // No "preset" line follows the last one, so it is saved here.
    finish(lines.size());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: pulsane_preset_writer <description file> <output folder>\n";
        return 2;
    }

    // Lives outside the try block, so the processors are gone before the framework shuts down,
    // also when an error is thrown.
    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        writePresets(cwd.getChildFile(juce::String::fromUTF8(argv[1])),
                     cwd.getChildFile(juce::String::fromUTF8(argv[2])));
    }
    catch (const DescriptionError& error)
    {
        std::cerr << "pulsane_preset_writer: " << error.message << "\n";
        return 1;
    }
    return 0;
}
