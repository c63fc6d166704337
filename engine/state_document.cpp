#include "engine/state_document.h"

#include "engine/identity.h"
#include "engine/number_text.h"
#include "engine/sequencer_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace morlane
{
namespace
{
// A float as the document writes it; a value that cannot be a number is written as 0.0.
double writtenValue(const std::atomic<float>& value)
{
    const float v = value.load();
    return std::isfinite(v) ? static_cast<double>(v) : 0.0;
}

// The step index an "id" text names: exactly the decimal text of 0..31, so "7"
// names step 7 while "07", "+7", " 7" and "7.0" name none.
int stepIndexForId(const juce::String& text)
{
    const int length = text.length();
    if (length < 1 || length > 2)
        return -1;

    const auto first = text[0];
    if (first < '0' || first > '9' || (length == 2 && first == '0'))
        return -1;

    int index = static_cast<int>(first - '0');
    if (length == 2)
    {
        const auto second = text[1];
        if (second < '0' || second > '9')
            return -1;
        index = index * 10 + static_cast<int>(second - '0');
    }
    return index < kMaxSteps ? index : -1;
}

// A number as a finite 32-bit float, or 0.0 for NaN, infinities and values
// beyond the float range (converting those would not even be defined).
float finiteFloat(double value)
{
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return 0.0f;
    return static_cast<float>(value);
}

// The length of the valid UTF-8 sequence at `bytes` (at most `size` bytes
// long), or 0 when none starts there: no overlong forms, no surrogates, nothing
// above U+10FFFF.
size_t validSequenceLength(const juce::uint8* bytes, size_t size)
{
    const auto b0 = bytes[0];
    if (b0 < 0x80)
        return 1;

    size_t length = 0;
    juce::uint32 lowest = 0;
    juce::uint32 code = 0;
    if ((b0 & 0xe0) == 0xc0)
    {
        length = 2, lowest = 0x80, code = b0 & 0x1fu;
    }
    else if ((b0 & 0xf0) == 0xe0)
    {
        length = 3, lowest = 0x800, code = b0 & 0x0fu;
    }
    else if ((b0 & 0xf8) == 0xf0)
    {
        length = 4, lowest = 0x10000, code = b0 & 0x07u;
    }
    else
    {
        return 0;
    }

    if (length > size)
        return 0;
    for (size_t i = 1; i < length; ++i)
    {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (bytes[i] & 0x3fu);
    }
    if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

std::string validUtf8(const juce::uint8* bytes, size_t size)
{
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size;)
    {
        if (const auto length = validSequenceLength(bytes + i, size - i))
        {
            out.append(reinterpret_cast<const char*>(bytes + i), length);
            i += length;
        }
        else
        {
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    return out;
}

// True when the text declares a document type. Its entities are expanded by
// the framework's parser recursively, without limit: one that names itself
// overflows the stack. No document read here has one.
bool hasDocumentTypeDeclaration(const char* text, size_t size)
{
    return std::string_view(text, size).find("<!DOCTYPE") != std::string_view::npos;
}

// True when a character reference ("&#...;") is not one the framework's
// parser reads safely: "&#" and 1..12 decimal digits, or "&#x" and 1..8 hex
// digits, then ";", naming a character (U+0001..U+10FFFF, no surrogate). On an
// unterminated one at the end of the text the parser steps past the text's
// end, and one that names no character becomes text its decoder misreads. The
// framework's writer only writes decimal references to characters.
bool hasUnsafeCharacterReference(const char* text, size_t size)
{
    const std::string_view view(text, size);
    for (auto at = view.find("&#"); at != std::string_view::npos; at = view.find("&#", at + 2))
    {
        size_t i = at + 2;
        const bool hex = i < size && (view[i] == 'x' || view[i] == 'X');
        if (hex)
            ++i;
        const size_t maxDigits = hex ? 8 : 12;
        std::uint64_t code = 0;
        size_t digits = 0;
        for (; i < size && digits <= maxDigits; ++i, ++digits)
        {
            const auto c = view[i];
            int value = -1;
            if (c >= '0' && c <= '9')
                value = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                value = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                value = c - 'A' + 10;
            if (value < 0)
                break;
            code = code * (hex ? 16u : 10u) + static_cast<std::uint64_t>(value);
        }
        if (digits == 0 || digits > maxDigits || i >= size || view[i] != ';')
            return true;
        if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return true;
    }
    return false;
}

// True when a processing instruction ("<?...?>") appears anywhere but as the
// document's opening declaration. The framework's parser loops forever on one
// that is followed by text inside an element, and the documents read here
// never have any.
bool hasInnerProcessingInstruction(const char* text, size_t size)
{
    const std::string_view view(text, size);
    size_t start = view.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && view.substr(start, 2) == "<?")
    {
        const auto end = view.find("?>", start);
        start = end == std::string_view::npos ? size : end + 2;
    }
    else
    {
        start = 0;
    }
    return view.find("<?", start) != std::string_view::npos;
}

// Whether the framework's parser may be given this (valid UTF-8) text: none
// of the constructs above that it mishandles.
bool isSafeForTheParser(const char* text, size_t size)
{
    return !hasInnerProcessingInstruction(text, size) && !hasUnsafeCharacterReference(text, size) &&
           !hasDocumentTypeDeclaration(text, size);
}

int clampedLaneCount(int laneCount)
{
    return juce::jlimit(0, kNumLanes, laneCount);
}
} // namespace

std::unique_ptr<juce::XmlElement> StateDocument::createSequencerElement(const SequencerData& data, int laneCount,
                                                                        const LaneNames& laneNames)
{
    const int lanes = clampedLaneCount(laneCount);
    auto sequencer = std::make_unique<juce::XmlElement>(kSequencerTag);

    for (int p = 0; p < kNumPatterns; ++p)
    {
        auto* pattern = sequencer->createNewChildElement(kPatternTag);
        pattern->setAttribute(kIdAttribute, p);
        pattern->setAttribute(kLengthAttribute, writtenValue(data.patternLength[p]));

        for (int l = 0; l < lanes; ++l)
        {
            auto* lane = pattern->createNewChildElement(kLaneTag);
            lane->setAttribute(kIdAttribute, l);
            lane->setAttribute(kReferenceAttribute, laneNames[static_cast<size_t>(l)]);

            for (int s = 0; s < kMaxSteps; ++s)
            {
                auto* step = lane->createNewChildElement(kStepTag);
                step->setAttribute(kIdAttribute, s);
                step->setAttribute(kValueAttribute, writtenValue(data.stepValues[p][l][s]));
            }
        }
    }
    return sequencer;
}

std::unique_ptr<juce::XmlElement> StateDocument::createStateElement(const juce::XmlElement& parameterState,
                                                                    const juce::String& presetPath, bool presetEdited,
                                                                    const SequencerData& data, int laneCount,
                                                                    const LaneNames& laneNames)
{
    auto root = std::make_unique<juce::XmlElement>(kManufacturer);
    root->addChildElement(new juce::XmlElement(parameterState));
    root->setAttribute(kPresetPathAttribute, presetPath);
    if (presetEdited)
        root->setAttribute(kPresetEditedAttribute, "1");
    root->addChildElement(createSequencerElement(data, laneCount, laneNames).release());
    return root;
}

void StateDocument::writeChunk(const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    // The magic, the text's length in bytes, the single-line text, a zero byte.
    juce::MemoryOutputStream text;
    document.writeTo(text, juce::XmlElement::TextFormat().singleLine());
    juce::MemoryOutputStream out(destination, false);
    out.writeInt(static_cast<int>(kChunkMagic));
    out.writeInt(static_cast<int>(text.getDataSize()));
    out.write(text.getData(), text.getDataSize());
    out.writeByte(0);
}

std::unique_ptr<juce::XmlElement> StateDocument::parseChunk(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kChunkHeaderSize)
        return {};

    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kChunkMagic)
        return {};

    const auto length = static_cast<juce::int32>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return {};

    const int textSize = juce::jmin(length, sizeInBytes - kChunkHeaderSize);
    auto document = parseDocumentText(bytes + kChunkHeaderSize, textSize);
    if (document == nullptr || document->getTagName() != kManufacturer)
        return {};
    return document;
}

bool StateDocument::isSafeToParse(const void* data, size_t sizeInBytes)
{
    const auto* bytes = static_cast<const juce::uint8*>(data);
    for (size_t i = 0; i < sizeInBytes;)
    {
        const auto length = validSequenceLength(bytes + i, sizeInBytes - i);
        if (length == 0)
            return false;
        i += length;
    }
    return isSafeForTheParser(static_cast<const char*>(data), sizeInBytes);
}

std::unique_ptr<juce::XmlElement> StateDocument::parseDocumentText(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    // The text ends at its first zero byte. The framework's decoder trusts its
    // input to be valid UTF-8 (on anything else it reads and writes past its
    // buffers), so every byte that does not begin a valid sequence becomes
    // U+FFFD first; the XML parser then decides whether the text is usable.
    const auto* text = static_cast<const char*>(data);
    auto used = static_cast<size_t>(std::find(text, text + sizeInBytes, '\0') - text);
    if (used >= 3 && juce::CharPointer_UTF8::isByteOrderMark(text))
    {
        text += 3;
        used -= 3;
    }

    const auto valid = validUtf8(reinterpret_cast<const juce::uint8*>(text), used);
    if (!isSafeForTheParser(valid.data(), valid.size()))
        return {};
    const auto decoded = juce::String::fromUTF8(valid.data(), static_cast<int>(valid.size()));
    return juce::parseXML(decoded);
}

const juce::XmlElement* StateDocument::firstElement(const juce::XmlElement& parent)
{
    auto* child = parent.getFirstChildElement();
    while (child != nullptr && child->isTextElement())
        child = child->getNextElement();
    return child;
}

const juce::XmlElement* StateDocument::nextElement(const juce::XmlElement& element)
{
    auto* next = element.getNextElement();
    while (next != nullptr && next->isTextElement())
        next = next->getNextElement();
    return next;
}

const juce::XmlElement* StateDocument::findChild(const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child = firstElement(parent); child != nullptr; child = nextElement(*child))
        if (child->getTagName() == tag)
            return child;
    return nullptr;
}

SequencerValues StateDocument::readSequencerElement(const juce::XmlElement& sequencer, int laneCount)
{
    const int lanes = clampedLaneCount(laneCount);
    SequencerValues values;

    int p = 0;
    for (auto* pattern = firstElement(sequencer); pattern != nullptr && p < kNumPatterns;
         pattern = nextElement(*pattern), ++p)
    {
        values.patternLength[static_cast<size_t>(p)] = readLength(*pattern, kLengthAttribute);

        int l = 0;
        for (auto* lane = firstElement(*pattern); lane != nullptr && l < lanes; lane = nextElement(*lane), ++l)
        {
            auto& steps = values.stepValues[static_cast<size_t>(p)][static_cast<size_t>(l)];
            int found = 0;
            for (auto* step = firstElement(*lane); step != nullptr && found < kMaxSteps; step = nextElement(*step))
            {
                const int s = stepIndexForId(step->getStringAttribute(kIdAttribute));
                if (s < 0 || steps[static_cast<size_t>(s)].has_value())
                    continue;
                steps[static_cast<size_t>(s)] = keepInLane(l, readValue(*step, kValueAttribute));
                ++found;
            }
        }
    }
    return values;
}

void StateDocument::storeSequencerValues(const SequencerValues& values, SequencerData& data)
{
    for (size_t p = 0; p < static_cast<size_t>(kNumPatterns); ++p)
    {
        if (const auto& length = values.patternLength[p])
            data.patternLength[p].store(*length);

        for (size_t l = 0; l < static_cast<size_t>(kNumLanes); ++l)
            for (size_t s = 0; s < static_cast<size_t>(kMaxSteps); ++s)
                if (const auto& value = values.stepValues[p][l][s])
                    data.stepValues[p][l][s].store(*value);
    }
}

float StateDocument::readValue(const juce::XmlElement& element, const juce::Identifier& attribute)
{
    return finiteFloat(readNumber(element.getStringAttribute(attribute)));
}

float StateDocument::readLength(const juce::XmlElement& element, const juce::Identifier& attribute)
{
    return keptLength(readValue(element, attribute));
}
} // namespace morlane
