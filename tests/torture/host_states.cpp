/*
 * Builds, reads, compares and damages the saved states that a host would hand to a plug-in. A
 * state has two layers: the plug-in's XML document in JUCE's binary form, the chunk, and around it
 * a second XML element carrying that chunk as base64. hostStateFromDocument wraps both layers and
 * documentFromHostState undoes them. On top of these, randomisedDocument makes varied documents,
 * damagedChunk spoils a chunk, and largestLevel and samePatterns inspect what came out.
 */
#include "host_states.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace torture
{
namespace
{
const char* const componentTag = "IComponent";

juce::MemoryBlock chunkOf(const juce::XmlElement& document)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(document, chunk);
    return chunk;
}

// Gives the first LANE whose reference matches, or null, which every caller tests. The pointer
// belongs to the pattern, and callers change the lane through it.
juce::XmlElement* laneNamed(juce::XmlElement& pattern, const juce::String& reference)
{
    for (auto* lane : pattern.getChildWithTagNameIterator("LANE"))
        if (lane->getStringAttribute("reference") == reference)
            return lane;
    return nullptr;
}

float draw(std::mt19937& random, float low, float high)
{
    // The remainder runs from 0 to 100000, so both low and high can come up.
    return low + (high - low) * static_cast<float>(random() % 100001) / 100000.0f;
}

// A lane value a user could leave: mostly whole numbers, now and then the
// fraction of a mouse-wheel edit.
float laneValue(std::mt19937& random, int highest)
{
    // One value in eight is a fraction; the rest are whole numbers from 0 to highest inclusive, so
    // highest 3 gives 0, 1, 2 or 3.
    if (random() % 8 == 0)
        return draw(random, 0.0f, static_cast<float>(highest));
    return static_cast<float>(random() % static_cast<unsigned>(highest + 1));
}
} // namespace

juce::MemoryBlock hostStateFromChunk(const juce::MemoryBlock& componentChunk)
{
    juce::XmlElement state("VST3PluginState");
    // This is JUCE's own base64 variant with the size in front, so the text has to be read back
    // with fromBase64Encoding.
    state.createNewChildElement(componentTag)->addTextElement(componentChunk.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary(state, hostState);
    return hostState;
}

juce::MemoryBlock hostStateFromDocument(const juce::XmlElement& document)
{
    return hostStateFromChunk(chunkOf(document));
}

juce::MemoryBlock chunkFromHostState(const juce::MemoryBlock& hostState)
{
    auto state = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    juce::MemoryBlock chunk;
    // An unreadable state, a missing component element and text that does not decode all give an
    // empty chunk. The reset drops whatever a failed decoding left behind.
    if (state != nullptr)
        if (auto* component = state->getChildByName(componentTag))
            if (!chunk.fromBase64Encoding(component->getAllSubText()))
                chunk.reset();
    return chunk;
}

std::unique_ptr<juce::XmlElement> documentFromHostState(const juce::MemoryBlock& hostState)
{
    const auto chunk = chunkFromHostState(hostState);
    // Null stands for a failure at either layer: no chunk in the state, or a chunk that does not
    // parse as XML.
    if (chunk.isEmpty())
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
}

float largestLevel(const juce::XmlElement& document)
{
    float largest = 0.0f;
    if (auto* sequencer = document.getChildByName("Sequencer"))
        for (auto* pattern : sequencer->getChildWithTagNameIterator("Pattern"))
            if (auto* level = laneNamed(*pattern, "level"))
                for (auto* step : level->getChildWithTagNameIterator("STEP"))
                {
                    const auto value = static_cast<float>(step->getDoubleAttribute("value"));
                    // Signs are ignored, so -5 counts as 5. A value that is not finite gives
                    // infinity, which no later step can lower; passing a NaN to std::max could
                    // lose it instead. A document without level lanes gives 0.
                    largest = std::isfinite(value) ? std::max(largest, std::abs(value)) : INFINITY;
                }
    return largest;
}

// Walks the patterns, lanes and steps of a and looks each up in b by id, so their order does not
// matter. What exists only in b is not reported. The first mismatch ends the search and is
// described in difference, which stays untouched on success.
bool samePatterns(const juce::XmlElement& a, const juce::XmlElement& b, juce::String& difference)
{
    auto* first = a.getChildByName("Sequencer");
    auto* second = b.getChildByName("Sequencer");
    if (first == nullptr || second == nullptr)
    {
        difference = "no Sequencer element";
        return false;
    }
    // Compared as floats, not as text, so 0.5 and 0.50 are equal, and digits beyond float
    // precision do not count. A missing attribute reads as 0.
    const auto asFloat = [](const juce::XmlElement& element, const char* attribute)
    { return static_cast<float>(element.getDoubleAttribute(attribute)); };

    for (auto* pattern : first->getChildWithTagNameIterator("Pattern"))
    {
        const auto id = pattern->getStringAttribute("id");
        auto* other = second->getChildByAttribute("id", id);
        if (other == nullptr || asFloat(*pattern, "length") != asFloat(*other, "length"))
        {
            difference = "pattern " + id + " length";
            return false;
        }
        for (auto* lane : pattern->getChildWithTagNameIterator("LANE"))
        {
            auto* otherLane = other->getChildByAttribute("id", lane->getStringAttribute("id"));
            if (otherLane == nullptr)
            {
                difference = "pattern " + id + " lane " + lane->getStringAttribute("id") + " missing";
                return false;
            }
            for (auto* step : lane->getChildWithTagNameIterator("STEP"))
            {
                auto* otherStep = otherLane->getChildByAttribute("id", step->getStringAttribute("id"));
                if (otherStep == nullptr || asFloat(*step, "value") != asFloat(*otherStep, "value"))
                {
                    difference =
                        "pattern " + id + " lane " + lane->getStringAttribute("id") + " step " +
                        step->getStringAttribute("id") + ": " + step->getStringAttribute("value") + " became " +
                        (otherStep != nullptr ? otherStep->getStringAttribute("value") : juce::String("nothing"));
                    return false;
                }
            }
        }
    }
    return true;
}

std::unique_ptr<juce::XmlElement> randomisedDocument(const juce::XmlElement& base, std::mt19937& random,
                                                     bool levelsOutOfRange)
{
    const auto level = [&random, levelsOutOfRange]
    {
        // When asked for, about one level in three comes from this list, whose values all lie
        // outside 0 to 1.
        static const double outside[] = {9999.0, -5.0, 1.5, -0.25, 1.0e30, -1.0e30, 3.0};
        if (levelsOutOfRange && random() % 3 == 0)
            return outside[random() % std::size(outside)];
        // One in six is rounded to exactly 0 or 1, ends that a plain draw would hardly ever hit.
        return static_cast<double>(random() % 6 == 0 ? std::round(draw(random, 0.0f, 1.0f)) : draw(random, 0.0f, 1.0f));
    };
    // A deep copy, so base stays as it was. Only attributes that have a matching element are
    // changed; nothing is added to the tree.
    auto document = std::make_unique<juce::XmlElement>(base);
    if (auto* sequencer = document->getChildByName("Sequencer"))
        for (auto* pattern : sequencer->getChildWithTagNameIterator("Pattern"))
        {
            pattern->setAttribute("length", static_cast<double>(1 + random() % 32));
            const struct
            {
                const char* reference;
                // The largest value, itself included: polarity is 0 or 1, divisions 0 to 3, type 0
                // to 5.
                int highest;
            } lanes[] = {{"polarity", 1}, {"divisions", 3}, {"type", 5}};
            if (auto* levels = laneNamed(*pattern, "level"))
                for (auto* step : levels->getChildWithTagNameIterator("STEP"))
                    step->setAttribute("value", level());
            for (const auto& lane : lanes)
                if (auto* element = laneNamed(*pattern, lane.reference))
                    for (auto* step : element->getChildWithTagNameIterator("STEP"))
                        step->setAttribute("value", static_cast<double>(laneValue(random, lane.highest)));
        }

    if (auto* parameters = document->getChildByName("Parameters"))
    {
        const struct
        {
            const char* id;
            float low, high;
            bool whole;
        } ranges[] = {{"PatternNumber", 1, 8, true},       {"SequencerRateNum", 1, 16, true},
                      {"SequencerRateDenom", 1, 32, true}, {"SequencerSwing", 20, 80, false},
                      {"EnvelopeShape", -100, 100, false}, {"EnvelopeLag", 1, 300, false},
                      {"EnvelopeDepth", 0, 200, false}};
        // The values are in each parameter's own units, not normalised to 0 to 1. An id the
        // document lacks is skipped.
        for (const auto& range : ranges)
            if (auto* parameter = parameters->getChildByAttribute("id", range.id))
            {
                float value = draw(random, range.low, range.high);
                // Rounding gives the end values half the chance of the others: for PatternNumber,
                // 1 comes from 1 to 1.5 but 2 from 1.5 to 2.5.
                if (range.whole)
                    value = std::round(value);
                parameter->setAttribute("value", static_cast<double>(value));
            }
    }
    return document;
}

// Picks one of eight kinds of damage with equal chance and works on a copy. kind is set to a
// string literal, so the caller can keep the pointer.
juce::MemoryBlock damagedChunk(const juce::MemoryBlock& validChunk, std::mt19937& random, const char*& kind)
{
    juce::MemoryBlock chunk(validChunk);
    const auto size = chunk.getSize();
    // Valid only until chunk is resized or replaced; the cases that use it write in place.
    auto* bytes = static_cast<unsigned char*>(chunk.getData());
    switch (random() % 8)
    {
    case 0:
        kind = "cut short";
        // The remainder leaves 0 to size - 1 bytes, so the result is always shorter. The test for
        // an empty chunk avoids a remainder by zero.
        chunk.setSize(size > 0 ? random() % size : 0);
        break;
    case 1:
        kind = "bytes changed";
        // The same byte may be hit twice, and the new value may equal the old one, so now and then
        // nothing changes.
        for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n && size > 0; ++i)
            bytes[random() % size] = static_cast<unsigned char>(random());
        break;
    case 2:
        kind = "wrong magic";
        if (size >= 4)
            bytes[random() % 4] ^= 0x20;
        break;
    case 3:
    {
        kind = "length field broken";
        const juce::uint32 lengths[] = {0u,
                                        1u,
                                        0x7fffffffu,
                                        0x80000000u,
                                        0xffffffffu,
                                        static_cast<juce::uint32>(size * 2),
                                        static_cast<juce::uint32>(random())};
        const auto length = lengths[random() % 7];
        // JUCE keeps the text length in bytes 4 to 7, lowest byte first: for a chunk of 1000 bytes
        // the doubled size, 2000, is written as d0 07 00 00. The size test stops the writing at
        // the end of a shorter chunk.
        for (int i = 0; i < 4 && static_cast<size_t>(4 + i) < size; ++i)
            bytes[4 + i] = static_cast<unsigned char>((length >> (8 * i)) & 0xff);
        break;
    }
    case 4:
    {
        kind = "text replaced by noise";
        juce::MemoryBlock noise(static_cast<size_t>(random() % 4000));
        // About a third of the bytes are opening brackets and the rest printable characters. The
        // block replaces the header too and may have no bytes at all.
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = static_cast<char>(random() % 3 == 0 ? '<' : 32 + random() % 95);
        chunk = noise;
        break;
    }
    case 5:
        kind = "empty";
        chunk.reset();
        break;
    case 6:
        kind = "another document";
        // A well-formed chunk whose root has no children, so there is neither a Sequencer nor a
        // Parameters element to find.
        chunk = chunkOf(juce::XmlElement(random() % 2 == 0 ? "Morlane" : "Other"));
        break;
    default:
    {
        kind = "absurd values";
        auto document = juce::AudioProcessor::getXmlFromBinary(validChunk.getData(), static_cast<int>(size));
        // A chunk that does not parse is returned unchanged, though kind already names the damage.
        if (document == nullptr)
            break;
        // 1e39 fits a double but is too large for a float, and 1e-45 is below a float's normal
        // range. Others are not numbers, or are ordinary numbers in the wrong place.
        const char* absurd[] = {"nan", "inf", "-inf", "1e39", "-1e39", "1e30", "-7", "99", "", "x", "1e-45", "3.5"};
        const auto pick = [&] { return juce::String(absurd[random() % 12]); };
        if (auto* sequencer = document->getChildByName("Sequencer"))
            for (auto* pattern : sequencer->getChildWithTagNameIterator("Pattern"))
            {
                if (random() % 3 == 0)
                    pattern->setAttribute("length", pick());
                // A changed id can leave a pattern unknown, or give two patterns the same one.
                if (random() % 5 == 0)
                    pattern->setAttribute("id", pick());
                for (auto* lane : pattern->getChildWithTagNameIterator("LANE"))
                    for (auto* step : lane->getChildWithTagNameIterator("STEP"))
                        if (random() % 10 == 0)
                            step->setAttribute(random() % 8 == 0 ? "id" : "value", pick());
            }
        if (auto* parameters = document->getChildByName("Parameters"))
            for (auto* parameter : parameters->getChildIterator())
                if (random() % 3 == 0)
                    parameter->setAttribute("value", pick());
        // Encoding again writes a correct header and length, so the chunk still parses and the odd
        // values get through to whatever reads the document.
        chunk = chunkOf(*document);
        break;
    }
    }
    return chunk;
}
} // namespace torture
