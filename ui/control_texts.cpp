/*
 * Builds the English texts the interface shows: short readouts joined by a middle dot, and longer
 * tooltips that also explain the mouse gestures. Step values arrive as floats and pass through
 * keepInLane and, for the lanes that hold choices, wholePart before they are turned into a word,
 * so a readout and a tooltip name the same value alike. Step length ratios go through
 * noteValueName, whose empty result tells its callers to leave the name out. The functions keep no
 * state between calls and share only the constant strings and names at the top.
 */
#include "ui/control_texts.h"

#include "engine/sequencer_data.h"
#include "engine/sequencer_rules.h"
#include "engine/value_formatters.h"

#include <numeric>

namespace morlane
{
namespace
{
// The separator is a middle dot, which is not ASCII, so the bytes are marked as UTF-8 for
// juce::String. These strings are built during static initialisation, so code that runs in another
// file's static initialisers must not call the functions below.
const juce::String dot(juce::CharPointer_UTF8(" \xc2\xb7 "));
const juce::String times(juce::CharPointer_UTF8("\xc3\x97"));

// Clearing the lowest set bit of a power of two leaves zero: 8 & 7 is 0, but 12 & 11 is 8. The
// test for n > 0 keeps out zero, which would otherwise pass.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// The plain note of 1 / denominator for a power of two up to 32.
juce::String plainNote(int denominator)
{
    // A value without a case gives an empty string, which a caller that adds a prefix or suffix
    // does not notice.
    switch (denominator)
    {
    case 1:
        return "whole";
    case 2:
        return "half";
    case 4:
        return "quarter";
    case 8:
        return "eighth";
    case 16:
        return "sixteenth";
    case 32:
        return "thirty-second";
    case 64:
        return "sixty-fourth";
    default:
        return {};
    }
}

// Indexed by the whole part of a type value, so the order carries meaning. The Type text in
// canvasTooltip lists the same names in the same order and has to change with it.
const char* const typeNames[] = {"ramp", "steep curve", "soft curve", "triangle", "gate", "flat"};

juce::String typeName(float type)
{
    // The clamp to 0..5 matches the six entries of typeNames and keeps the index inside the array
    // whatever the conversion gives; a seventh name needs a higher limit.
    const int t = static_cast<int>(wholePart(keepInLane(kLaneType, type)));
    return typeNames[juce::jlimit(0, 5, t)];
}

// The stored value counts from zero, so 0 reads as 1× and 3 as 4×.
juce::String repeatsText(float divisions)
{
    return juce::String(static_cast<int>(wholePart(keepInLane(kLaneDivisions, divisions))) + 1) + times;
}

// Zero means rising; any other whole part means falling.
juce::String polarityName(float polarity)
{
    return wholePart(keepInLane(kLanePolarity, polarity)) != 0.0f ? "falling" : "rising";
}

// Begins with a space because parameterTooltip appends it directly after a full sentence.
const juce::String sliderHelp = " Drag or click to set, Shift-drag for fine steps, the wheel nudges; double-click or "
                                "Alt-click resets.";
} // namespace

// Names a step length given as a fraction of a whole note, or returns an empty string when it has
// no common name or either number is not positive. The checks run from plain notes through dotted
// ones to tuplets, on the reduced fraction.
juce::String noteValueName(int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return {};
    // Reducing first lets equal lengths share a name: 2 : 16 becomes 1/8 and reads "eighth", 6 :
    // 32 becomes 3/16 and reads "dotted eighth".
    const int common = std::gcd(numerator, denominator);
    const int n = numerator / common;
    const int d = denominator / common;

    if (n == 1 && isPowerOfTwo(d))
        return plainNote(d);
    // Has to come before the dotted case: 3/1 would pass its test too, and d / 2 would then be 0,
    // which has no plain name.
    if (d == 1)
        return juce::String(n) + " whole notes";
    // Dotted: one and a half times the note; double-dotted: one and three quarters.
    if (n == 3 && isPowerOfTwo(d))
        return "dotted " + plainNote(d / 2);
    // 7/16 is one and three quarters of a quarter note, hence d / 4. The bound on d keeps 7/2 out,
    // where that division would give 0.
    if (n == 7 && isPowerOfTwo(d) && d >= 4)
        return "double-dotted " + plainNote(d / 4);
    // Tuplets: three in the time of two, five or seven in the time of four.
    if (n == 1 && d % 3 == 0 && isPowerOfTwo(d / 3))
        return plainNote(d / 3 * 2) + " triplet";
    // Two thirds of a whole note is the one triplet here whose reduced numerator is not 1. For the
    // others, 1/12 gives 12 / 3 * 2 = 8, an "eighth triplet".
    if (n == 2 && d == 3)
        return "whole triplet";
    // 1/20 gives 20 / 5 * 4 = 16, a "sixteenth quintuplet"; the septuplets below work the same way
    // with 7.
    if (n == 1 && d % 5 == 0 && isPowerOfTwo(d / 5))
        return plainNote(d / 5 * 4) + " quintuplet";
    if (n == 1 && d % 7 == 0 && isPowerOfTwo(d / 7))
        return plainNote(d / 7 * 4) + " septuplet";
    // Ratios such as 5 : 16 end here, and the callers then show the numbers alone.
    return {};
}

// The step index counts from zero and is shown from one.
juce::String stepReadout(int step, float level, float polarity, float divisions, float type)
{
    return "Step " + juce::String(step + 1) + dot + "level " + juce::String(keepInLane(kLaneLevel, level), 2) + dot +
           polarityName(polarity) + dot + repeatsText(divisions) + dot + typeName(type);
}

juce::String lengthReadout(int length)
{
    return "Length " + juce::String(length) + (length == 1 ? " step" : " steps");
}

// Shows the numbers as given, not reduced, while the name comes from the reduced fraction: 2 : 16
// reads "Step length 2 : 16 · eighth".
juce::String ratioReadout(int numerator, int denominator)
{
    const auto name = noteValueName(numerator, denominator);
    return "Step length " + juce::String(numerator) + " : " + juce::String(denominator) +
           (name.isNotEmpty() ? dot + name : juce::String());
}

// The tempo is used only while playing; when stopped, bpm is ignored.
juce::String transportReadout(float bpm, bool playing)
{
    return playing ? juce::String(bpm, 1) + " BPM" + dot + "playing" : "stopped" + dot + "free-running";
}

// Empty in sync mode, where no trigger is in use.
juce::String triggerReadout(float bpm, const TriggerSettings& settings)
{
    if (settings.mode == TriggerMode::sync)
        return {};
    // The title area holds the tempo beside the trigger, or the trigger and one shot: with one
    // shot on, the tempo gives way (the tooltip still tells everything).
    const bool midi = settings.mode == TriggerMode::midi;
    // In MIDI mode this gives "MIDI trigger · one shot"; with one shot off, the line below gives
    // "120.0 BPM · MIDI trigger" at 120 BPM.
    if (settings.oneShot)
        return (midi ? juce::String("MIDI trigger") : "Audio " + createDecibelValue(settings.thresholdDb, 0)) + dot +
               "one shot";
    return juce::String(bpm, 1) + " BPM" + dot +
           (midi ? juce::String("MIDI trigger") : "audio " + createDecibelValue(settings.thresholdDb, 0));
}

// Joins up to three parts: what restarts the pattern, the one shot note, and the click hint. One
// shot is left out in sync mode even when it is switched on.
juce::String triggerTooltip(const TriggerSettings& settings)
{
    juce::String text;
    switch (settings.mode)
    {
    case TriggerMode::sync:
        text = "The pattern follows the host's bar grid.";
        break;
    case TriggerMode::midi:
        text = "Every note played restarts the pattern at its first step.";
        break;
    case TriggerMode::audio:
        text = "Every rise of the sidechain (or the input) to " + createDecibelValue(settings.thresholdDb, 0) +
               " restarts the pattern at its first step, at most once in " +
               createMillisecondValue(settings.holdoffMs, 0) + ".";
        break;
    }
    if (settings.mode != TriggerMode::sync && settings.oneShot)
        text << " One shot: each trigger plays the pattern once, then holds its last level.";
    return text + " Click to choose what starts the pattern: the host, MIDI notes or the sound.";
}

// The meaning of value depends on the lane: a level, a choice, or, in the default case, the
// pattern length, where step plays no part in the text.
juce::String canvasTooltip(int lane, int step, float value)
{
    const juce::String of = " of step " + juce::String(step + 1) + ": ";
    switch (lane)
    {
    case kLaneLevel:
        return "Level" + of + juce::String(keepInLane(kLaneLevel, value), 2) +
               ". Click or drag to draw levels; Shift snaps to twelfths, Ctrl sets every step, Alt "
               "randomises every step.";
    case kLanePolarity:
        return "Polarity" + of + polarityName(value) +
               ". Click to switch between falling (the step starts loud) and rising (it ends loud); drag to paint "
               "it across steps, Ctrl sets every step, Alt randomises.";
    case kLaneDivisions:
        return "Divisions" + of + repeatsText(value) +
               " (the step's shape repeats that often). Click to step through 1" + times + " to 4" + times +
               "; drag to paint it across steps, Ctrl sets every step, Alt randomises.";
    case kLaneType:
        return "Type" + of + typeName(value) +
               ". Click to step through ramp, steep curve, soft curve, triangle, gate and flat; drag to paint it "
               "across steps, Ctrl sets every step, Alt randomises.";
    default:
        return "Pattern length: " + juce::String(patternStepCount(value)) +
               " steps. Click above a step to end the pattern there, or drag.";
    }
}

juce::String ratioTooltip(int numerator, int denominator)
{
    const auto name = noteValueName(numerator, denominator);
    return "Step length " + juce::String(numerator) + " : " + juce::String(denominator) + " of a whole note" +
           (name.isNotEmpty() ? " (" + name + ")" : juce::String()) +
           ". Drag up or down on either number, or use the wheel; double-click or Alt-click resets to 1 : 16.";
}

// valueText is inserted as it comes, so the caller formats it. A parameter without a description
// here gets its value text alone.
juce::String parameterTooltip(ParameterIndex parameter, const juce::String& valueText)
{
    if (parameter == kSwingIndex)
        return "Swing " + valueText +
               ": the first step of each pair takes this share of the pair, the second the rest; 50 % plays them "
               "even." +
               sliderHelp;
    if (parameter == kShapeIndex)
        return "Shape " + valueText +
               ": bends the step curves, toward sharp, short decays below 0 and full, rounded ones above; gates "
               "open shorter or longer." +
               sliderHelp;
    if (parameter == kLagIndex)
        return "Lag " + valueText + ": rounds the envelope's edges, from crisp cuts to slow swells." + sliderHelp;
    if (parameter == kDepthIndex)
        return "Depth " + valueText +
               ": how strongly the envelope shapes the sound. 0 % leaves it dry; above 100 % the shaped signal is "
               "also raised, up to twice as loud." +
               sliderHelp;
    return valueText;
}

// Unlike the step texts, this prints the pattern number without adding one, so the caller passes
// the number to be shown.
juce::String patternBoxTooltip(int pattern, bool isCurrent, bool hasContent)
{
    return "Pattern " + juce::String(pattern) + (isCurrent ? ", playing and shown" : juce::String()) + ": " +
           (hasContent ? "has steps drawn." : "empty (flat, the sound passes unchanged).") +
           (isCurrent ? juce::String() : " Click to play and edit it.");
}

juce::String menuButtonTooltip(bool menuOpen)
{
    return menuOpen ? "Close the pattern commands (the sliders show again)."
                    : "Pattern commands: copy, paste, reset, trim, invert, reverse, evolve, randomize, rotate, loop.";
}

// Items are numbered from zero, in the order menuButtonTooltip lists the commands, with rotate
// taking two numbers, 8 for left and 9 for right. Any other number gives an empty text.
juce::String menuItemTooltip(int item, bool clipboardEmpty)
{
    switch (item)
    {
    case 0:
        return "Copy this pattern, its length included.";
    case 1:
        return clipboardEmpty ? "Paste: nothing copied yet." : "Paste the copied pattern over this one.";
    case 2:
        return "Reset every step to flat at full level (the length stays).";
    case 3:
        return "Trim: the steps past the length go silent.";
    case 4:
        return "Invert: rising steps fall and falling steps rise.";
    case 5:
        return "Reverse the order of the active steps.";
    case 6:
        return "Evolve: change about one value in ten at random.";
    case 7:
        return "Randomize every step.";
    case 8:
        return "Rotate the active steps one place to the left.";
    case 9:
        return "Rotate the active steps one place to the right.";
    case 10:
        return "Loop: repeat the active steps to fill the pattern.";
    default:
        return {};
    }
}

// The limits 0.8 and 2.0 are literal text, so they do not follow a change of the scale range by
// themselves.
juce::String scaleButtonTooltip(bool growing, float scale)
{
    return juce::String(growing ? "Larger window" : "Smaller window") + " (now " + juce::String(scale, 1) + times +
           ", from 0.8" + times + " to 2.0" + times + ").";
}

juce::String presetNameTooltip(const juce::String& presetName, bool edited)
{
    return "Preset \"" + presetName + "\"" + (edited ? " (edited since it was loaded or saved)" : "") +
           ". Click to open a preset, Alt-click to browse the preset folder, Ctrl-click to show its folder.";
}

juce::String presetButtonTooltip(PresetButton button)
{
    switch (button)
    {
    case PresetButton::previous:
        return "Previous preset in this folder.";
    case PresetButton::next:
        return "Next preset in this folder.";
    case PresetButton::browse:
        return "Open a preset from the preset folder.";
    case PresetButton::save:
        return "Save the current sound as a preset.";
    }
    // Reached only by a value outside the four enumerators handled above; without it such a value
    // would run off the end of a function that must return a string.
    return {};
}
} // namespace morlane
