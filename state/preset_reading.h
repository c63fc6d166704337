#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace morlane
{
// What keeps a preset file from being used.
enum class PresetProblem
{
    none,
    folder,        // the name is a folder
    missing,       // no such file
    tooLarge,      // larger than any preset
    unreadable,    // it exists but cannot be read
    notWellFormed, // not a well-formed XML document (garbage, cut short)
    foreign,       // a document of another maker or product
    empty          // the product's document, holding neither parameters nor patterns
};

// A preset file read into its document, or what is wrong with it: the one
// reading of preset files, and the one wording of what is wrong, that the
// preset strip and the render tool share.
class PresetReading
{
public:
    // Preset files larger than this are not presets; they are refused unread.
    static constexpr juce::int64 kMaxFileSize = 32 * 1024 * 1024;

    // Reads the file whole and parses it on its own (a document cannot make
    // the parser open other files).
    static PresetReading read(const juce::File& file);

    // What is wrong, as a sentence that names the preset: for example
    // "preset 'X.ml' is damaged: not a well-formed XML document" or
    // "cannot read preset 'X.ml': no such file", with the name as given
    // (quoted by the caller). Empty for PresetProblem::none.
    static juce::String describe(PresetProblem problem, const juce::String& quotedName);

    PresetProblem problem = PresetProblem::none;
    // The document, set when the problem is none.
    std::unique_ptr<juce::XmlElement> document;
};
} // namespace morlane
