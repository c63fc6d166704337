/*
 * Keeps a baseline copy of parameter values, pattern lengths and step values, and answers whether
 * the live state still matches it bit for bit. Both mark functions take the copy through
 * keepCurrentState and differ only in the flag they leave behind, while getBaseline and
 * setBaseline carry copy and flag out and back in as plain values. isEdited asks the flag first
 * and compares values only when it is clear.
 */
#include "state/preset_edits.h"

#include <bit>
#include <cstdint>

namespace morlane
{
namespace
{
// Values compare by their bits: a NaN equals itself, and -0 is not +0.
bool differs(float a, float b) noexcept
{
    // With a plain != a NaN step would count as changed right after markClean had copied it.
    return std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b);
}
} // namespace

PresetEdits::PresetEdits(juce::AudioProcessorValueTreeState& parameterTree, const SequencerData* data)
    : parameters(parameterTree), sequencerData(data)
{
    keepCurrentState();
}

void PresetEdits::markClean() noexcept
{
    keepCurrentState();
    // Cleared after the copy, so a state restored as edited keeps reading as edited until the new
    // baseline is complete.
    editedWhenRestored.store(false);
}

void PresetEdits::markRestored(bool wasEdited) noexcept
{
    keepCurrentState();
    // When true, isEdited answers true even though every value equals the baseline just taken.
    editedWhenRestored.store(wasEdited);
}

void PresetEdits::keepCurrentState() noexcept
{
    // The parameters are added to the tree after this is built; until then none is kept.
    const auto& all = parameters.processor.getParameters();
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i].store(static_cast<int>(i) < all.size() ? all.getUnchecked(static_cast<int>(i))->getValue()
                                                                  : 0.0f);
    // Without a sequencer the pattern arrays keep their initial zeros, and isEdited returns before
    // it would read them.
    if (sequencerData == nullptr)
        return;
    for (size_t p = 0; p < patternLengths.size(); ++p)
    {
        patternLengths[p].store(sequencerData->patternLength[p].load());
        for (size_t l = 0; l < static_cast<size_t>(kNumLanes); ++l)
            for (size_t s = 0; s < static_cast<size_t>(kMaxSteps); ++s)
                stepValues[p][l][s].store(sequencerData->stepValues[p][l][s].load());
    }
}

PresetEdits::Baseline PresetEdits::getBaseline() const noexcept
{
    Baseline baseline;
    baseline.editedWhenRestored = editedWhenRestored.load();
    for (size_t i = 0; i < parameterValues.size(); ++i)
        baseline.parameterValues[i] = parameterValues[i].load();
    for (size_t p = 0; p < patternLengths.size(); ++p)
    {
        baseline.patternLengths[p] = patternLengths[p].load();
        for (size_t l = 0; l < static_cast<size_t>(kNumLanes); ++l)
            for (size_t s = 0; s < static_cast<size_t>(kMaxSteps); ++s)
                baseline.stepValues[p][l][s] = stepValues[p][l][s].load();
    }
    return baseline;
}

void PresetEdits::setBaseline(const Baseline& baseline) noexcept
{
    // Moves only what the state is compared with; the live parameters and patterns are put back by
    // the caller.
    for (size_t i = 0; i < parameterValues.size(); ++i)
        parameterValues[i].store(baseline.parameterValues[i]);
    for (size_t p = 0; p < patternLengths.size(); ++p)
    {
        patternLengths[p].store(baseline.patternLengths[p]);
        for (size_t l = 0; l < static_cast<size_t>(kNumLanes); ++l)
            for (size_t s = 0; s < static_cast<size_t>(kMaxSteps); ++s)
                stepValues[p][l][s].store(baseline.stepValues[p][l][s]);
    }
    editedWhenRestored.store(baseline.editedWhenRestored);
}

bool PresetEdits::isEdited() const noexcept
{
    if (editedWhenRestored.load())
        return true;
    const auto& all = parameters.processor.getParameters();
    // Stops at the shorter of the two lists, so slots filled with 0 for absent parameters are not
    // compared.
    for (size_t i = 0; i < parameterValues.size() && static_cast<int>(i) < all.size(); ++i)
        if (differs(all.getUnchecked(static_cast<int>(i))->getValue(), parameterValues[i].load()))
            return true;
    if (sequencerData == nullptr)
        return false;
    for (size_t p = 0; p < patternLengths.size(); ++p)
    {
        if (differs(sequencerData->patternLength[p].load(), patternLengths[p].load()))
            return true;
        // Steps past the pattern's length count too: changing step 20 of a 16-step pattern is an
        // edit.
        for (size_t l = 0; l < static_cast<size_t>(kNumLanes); ++l)
            for (size_t s = 0; s < static_cast<size_t>(kMaxSteps); ++s)
                if (differs(sequencerData->stepValues[p][l][s].load(), stepValues[p][l][s].load()))
                    return true;
    }
    return false;
}
} // namespace morlane
