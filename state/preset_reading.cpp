/*
 * Turns a preset file into a parsed document or the first problem met, and words that problem for
 * the user. Checks run from the file system inward: kind of file, size, reading, XML, root
 * element, contents. Each failure returns at once, so a later check may rely on the earlier ones.
 */
#include "state/preset_reading.h"

#include "engine/identity.h"
#include "engine/state_document.h"

namespace morlane
{
PresetReading PresetReading::read(const juce::File& file)
{
    PresetReading reading;
    // Moves the local result out, so it may run only once per read; the document is still null
    // then.
    const auto fail = [&reading](PresetProblem found)
    {
        reading.problem = found;
        return std::move(reading);
    };

    // Asked before existsAsFile, which is false for a folder too and would report it as missing.
    if (file.isDirectory())
        return fail(PresetProblem::folder);
    if (!file.existsAsFile())
        return fail(PresetProblem::missing);
    if (file.getSize() > kMaxFileSize)
        return fail(PresetProblem::tooLarge);

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return fail(PresetProblem::unreadable);
    juce::MemoryBlock bytes;
    // Asks for one byte beyond the limit, 33554433, so a file that grew after the size check shows
    // as too large instead of being cut short. The bound also keeps the int cast below in range.
    in.readIntoMemoryBlock(bytes, kMaxFileSize + 1);
    if (static_cast<juce::int64>(bytes.getSize()) > kMaxFileSize)
        return fail(PresetProblem::tooLarge);

    auto document = StateDocument::parseDocumentText(bytes.getData(), static_cast<int>(bytes.getSize()));
    if (document == nullptr)
        return fail(PresetProblem::notWellFormed);
    if (document->getTagName() != kManufacturer || document->getStringAttribute("product") != kProductName)
        return fail(PresetProblem::foreign);
    // Either child is enough: a preset with patterns alone is accepted.
    if (document->getChildByName("Parameters") == nullptr && document->getChildByName("Sequencer") == nullptr)
        return fail(PresetProblem::empty);

    reading.document = std::move(document);
    return reading;
}

juce::String PresetReading::describe(PresetProblem problem, const juce::String& quotedName)
{
    const auto preset = "preset " + quotedName;
    switch (problem)
    {
    case PresetProblem::none:
        return {};
    case PresetProblem::folder:
        return preset + " is a folder, not a preset file";
    case PresetProblem::missing:
        return "cannot read " + preset + ": no such file";
    case PresetProblem::tooLarge:
        return preset + " is too large to be a preset";
    case PresetProblem::unreadable:
        return "cannot read " + preset;
    case PresetProblem::notWellFormed:
        return preset + " is damaged: not a well-formed XML document";
    case PresetProblem::foreign:
        return preset + " is not a " + kProductName + " preset";
    case PresetProblem::empty:
        return preset + " is damaged: it holds neither parameters nor patterns";
    }
    // Every enumerator returns above, so only a value outside the enum gets here.
    return {};
}
} // namespace morlane
