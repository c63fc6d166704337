#pragma once

#include "engine/sequencer_data.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace morlane
{
// The values a "Sequencer" element holds, read completely before any of them is
// stored. An empty entry is an item the document does not have (a pattern, lane
// or step element that is missing): storing keeps the current value there.
struct SequencerValues
{
    std::array<std::optional<float>, kNumPatterns> patternLength;
    std::array<std::array<std::array<std::optional<float>, kMaxSteps>, kNumLanes>, kNumPatterns> stepValues;
};

using LaneNames = std::array<juce::String, kNumLanes>;

// The names the plug-in's documents give the lanes, in lane order.
inline const LaneNames kLaneNames{"level", "polarity", "divisions", "type"};

// The plug-in's state document and the "Sequencer" element it shares with the
// preset files: writing, and reading with one rule set for both carriers. The
// parameter part is read against the parameter tree one layer up.
//
// Reading is lenient but never lets a bad number through: text that is not a
// number, and any number that is not a finite 32-bit float ("nan", "inf",
// "1e99"), reads as 0.0; pattern lengths are brought into whole steps 1..32 and
// every lane value into its lane's range (a level of 9999 plays as 1, one of -5
// as 0; the fraction of a discrete lane is kept, as the mouse wheel leaves it).
class StateDocument
{
public:
    static constexpr juce::uint32 kChunkMagic = 0x21324356; // the bytes "VC2!"
    static constexpr int kChunkHeaderSize = 8;

    // The document's element and attribute names.
    static inline const juce::Identifier kSequencerTag{"Sequencer"};
    static inline const juce::Identifier kPatternTag{"Pattern"};
    static inline const juce::Identifier kLaneTag{"LANE"};
    static inline const juce::Identifier kStepTag{"STEP"};
    static inline const juce::Identifier kParamTag{"PARAM"};
    static inline const juce::Identifier kIdAttribute{"id"};
    static inline const juce::Identifier kLengthAttribute{"length"};
    static inline const juce::Identifier kValueAttribute{"value"};
    static inline const juce::Identifier kReferenceAttribute{"reference"};
    static inline const juce::Identifier kPresetPathAttribute{"presetPath"};
    // Written as "1" only when the state was edited since its preset was loaded
    // or saved; readers that do not know it ignore it.
    static inline const juce::Identifier kPresetEditedAttribute{"presetEdited"};

    // The "Sequencer" element: 8 patterns of `laneCount` lanes (named by
    // `laneNames`), 32 steps each, whatever a pattern's length.
    static std::unique_ptr<juce::XmlElement> createSequencerElement(const SequencerData& data, int laneCount,
                                                                    const LaneNames& laneNames);

    // The whole state document: root "Morlane" with "presetPath" (and
    // "presetEdited" when the preset was edited), a copy of the parameter
    // state, then the "Sequencer" element.
    static std::unique_ptr<juce::XmlElement> createStateElement(const juce::XmlElement& parameterState,
                                                                const juce::String& presetPath, bool presetEdited,
                                                                const SequencerData& data, int laneCount,
                                                                const LaneNames& laneNames);

    // Replaces `destination` with the chunk: magic, length, single-line XML text, zero byte.
    static void writeChunk(const juce::XmlElement& document, juce::MemoryBlock& destination);

    // The document inside a chunk, or nothing when the chunk is too short, lacks
    // the magic number, has a non-positive length, does not parse, or has a root
    // of another name. A caller applies nothing unless this gives a document.
    static std::unique_ptr<juce::XmlElement> parseChunk(const void* data, int sizeInBytes);

    // Parses UTF-8 XML text (up to its first zero byte, a leading byte order mark
    // skipped, bytes that are not UTF-8 read as U+FFFD) without ever reading
    // outside the given bytes and without resolving external entities; nothing
    // when it is not well formed, holds a processing instruction after the
    // declaration, a document type declaration, or a character reference that
    // is cut off or names no character.
    static std::unique_ptr<juce::XmlElement> parseDocumentText(const void* data, int sizeInBytes);

    // Whether the framework's own XML reading may be given these bytes: valid
    // UTF-8 (its decoder overruns its buffers on anything else) with no
    // processing instruction after the declaration (its parser can loop
    // forever on one), no document type declaration (it expands the entities
    // declared there without limit) and no character reference that is cut off
    // or names no character (it reads past the text's end on the first). None
    // of the product's writers produces any of these.
    static bool isSafeToParse(const void* data, size_t sizeInBytes);

    // Child elements in document order; text between elements does not count.
    static const juce::XmlElement* firstElement(const juce::XmlElement& parent);
    static const juce::XmlElement* nextElement(const juce::XmlElement& element);

    // The first child element whose tag is exactly `tag` (case-sensitive).
    static const juce::XmlElement* findChild(const juce::XmlElement& parent, const juce::String& tag);

    // Reads every value of a "Sequencer" element: patterns and lanes by
    // position, steps by their exact "id" text, the first match winning; each
    // value kept inside its lane's range.
    static SequencerValues readSequencerElement(const juce::XmlElement& sequencer, int laneCount);

    // Stores what was read, one atomic store per value; missing items keep theirs.
    static void storeSequencerValues(const SequencerValues& values, SequencerData& data);

    // Lenient number reading: absent or not a number gives 0.0, and so does
    // anything that is not a finite 32-bit float.
    static float readValue(const juce::XmlElement& element, const juce::Identifier& attribute);

    // A stored pattern length as the sequencer uses it: a whole number 1..32.
    static float readLength(const juce::XmlElement& element, const juce::Identifier& attribute);
};
} // namespace morlane
