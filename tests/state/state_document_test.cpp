/*
 * Pins down the binary state chunk: its exact bytes when written, and what an instance does with
 * sound, odd or damaged ones when reading. Small builders assemble documents from steps, patterns
 * and sequencer elements, and chunkAround frames the text with the magic, length and terminator.
 * Reading tests usually mark an instance, feed it a chunk, and compare a snapshot or a few chosen
 * values. The large table of cases records which damage is ignored entirely and which is tolerated
 * in part, together with whether a preset change is announced.
 */
#include "engine/identity.h"
#include "engine/state_document.h"
#include "support/state/bare_instance.h"
#include "support/state/state_snapshot.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>

namespace
{
using morlane::StateDocument;
using testing_support::capture;
using testing_support::ChangeCounter;
using Instance = testing_support::BareInstance;

juce::MemoryBlock chunkOf(Instance& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// Skips the 8 header bytes (4 of magic, 4 of length) and drops the final NUL, so a 109-byte chunk
// yields 100 bytes of text. The chunk must have at least 9 bytes, or the subtraction wraps around.
std::string textOf(const juce::MemoryBlock& chunk)
{
    return std::string(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 9);
}

// A chunk around any bytes, with the length field given or taken from the text.
std::string chunkAround(const std::string& text, std::optional<juce::uint32> length = {})
{
    // The length counts the text only, not the NUL added at the end. It is written lowest byte
    // first: 300, or 0x12C, becomes 2C 01 00 00. Passing a length lets a case claim more or less
    // than is there.
    const juce::uint32 l = length.value_or(static_cast<juce::uint32>(text.size()));
    std::string bytes = "VC2!";
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((l >> (8 * i)) & 0xff);
    return bytes + text + '\0';
}

// A single space follows the declaration, since a chunk's text holds no line breaks.
const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// A document with the given root attributes and content.
std::string document(const std::string& content, const std::string& rootAttributes = "presetPath=\"/x/New.ml\"",
                     const std::string& rootTag = "Morlane")
{
    return kHeader + "<" + rootTag + " " + rootAttributes + ">" + content + "</" + rootTag + ">";
}

const std::string kParameters = "<Parameters><PARAM id=\"SequencerSwing\" value=\"70.0\"/></Parameters>";

// Pattern elements, each "<Pattern length=..."> with one level lane of given steps.
std::string pattern(const std::string& length, const std::string& levelSteps)
{
    // The id is "0" for each pattern built here, even when several are joined. That works because
    // patterns are matched by position, not by id.
    return "<Pattern id=\"0\" length=\"" + length + "\"><LANE id=\"0\" reference=\"level\">" + levelSteps +
           "</LANE></Pattern>";
}

std::string step(const std::string& id, const std::string& value)
{
    // Both arguments go in unescaped, so cases can supply text that is not a number.
    return "<STEP id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string sequencer(const std::string& patterns)
{
    return "<Sequencer>" + patterns + "</Sequencer>";
}

std::string patterns(int count)
{
    // Lengths count up from 10, so each pattern can be told apart: patterns(8) ends with length
    // 17. Just step 0 is given, which leaves steps 1 to 31 missing.
    std::string out;
    for (int i = 0; i < count; ++i)
        out += pattern(std::to_string(10 + i), step("0", "0.25"));
    return out;
}

float level(Instance& p, int pattern, int s)
{
    return p.sequencerData.stepValues[pattern][morlane::kLaneLevel][s].load();
}

float swing(Instance& p)
{
    return p.parameters.getRawParameterValue(morlane::kParameter_SequencerSwing)->load();
}

TEST(StateDocument, FreshChunkHasTheDocumentedByteLayout)
{
    Instance processor;
    const auto chunk = chunkOf(processor);
    const auto* bytes = static_cast<const juce::uint8*>(chunk.getData());

    // Stops the test before the "size - 9" arithmetic below could wrap around.
    ASSERT_GT(chunk.getSize(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ(bytes[chunk.getSize() - 1], 0);

    const auto text = textOf(chunk);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a "starts with" check.
    EXPECT_EQ(text.rfind(kHeader + "<Morlane presetPath=\"~/.local/share/Morlane/Pulsane v3/Presets/Factory/"
                                   "Default.ml\"><Parameters><PARAM id=\"EnvelopeDepth\" value=\"100.0\"/>",
                         0),
              0u)
        << text.substr(0, 300);
    EXPECT_NE(text.find("</Parameters><Sequencer><Pattern id=\"0\" length=\"32.0\"><LANE id=\"0\" "
                        "reference=\"level\"><STEP id=\"0\" value=\"1.0\"/><STEP id=\"1\" value=\"1.0\"/>"),
              std::string::npos);
    const std::string end = "<STEP id=\"31\" value=\"5.0\"/></LANE></Pattern></Sequencer></Morlane>";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    // Structure: 8 patterns x 4 named lanes x 32 steps with the defaults, whatever the length.
    auto root = juce::parseXML(juce::String(text));
    ASSERT_NE(root, nullptr);
    auto* seq = root->getChildByName("Sequencer");
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->getNumChildElements(), 8);
    // Both arrays are indexed by lane position, pairing each lane's stored name with its default
    // step value.
    const char* names[] = {"level", "polarity", "divisions", "type"};
    const char* values[] = {"1.0", "1.0", "0.0", "5.0"};
    for (int p = 0; p < 8; ++p)
    {
        auto* pat = seq->getChildElement(p);
        EXPECT_EQ(pat->getStringAttribute("id"), juce::String(p));
        EXPECT_EQ(pat->getStringAttribute("length"), "32.0");
        ASSERT_EQ(pat->getNumChildElements(), 4);
        for (int l = 0; l < 4; ++l)
        {
            auto* lane = pat->getChildElement(l);
            EXPECT_EQ(lane->getTagName(), "LANE");
            EXPECT_EQ(lane->getStringAttribute("reference"), names[l]);
            ASSERT_EQ(lane->getNumChildElements(), 32);
            for (int s = 0; s < 32; ++s)
            {
                EXPECT_EQ(lane->getChildElement(s)->getStringAttribute("id"), juce::String(s));
                EXPECT_EQ(lane->getChildElement(s)->getStringAttribute("value"), values[l]);
            }
        }
    }
}

TEST(StateDocument, NumbersAreWrittenInTheFrameworksFormat)
{
    const struct
    {
        float value;
        // Floats are widened to double before printing, so 0.7f, which is not exactly 0.7, appears
        // as 0.699999988079071.
        const char* text;
    } cases[] = {{32.0f, "32.0"}, {0.0f, "0.0"}, {0.25f, "0.25"}, {0.7f, "0.699999988079071"}, {5.0f, "5.0"}};

    Instance processor;
    for (const auto& c : cases)
    {
        // Values are stored straight into the sequencer data, so the writer has to print them as
        // they stand; a length of 0.0 is written although reading would raise it to 1.
        processor.sequencerData.stepValues[2][1][7].store(c.value);
        processor.sequencerData.patternLength[2].store(c.value);
        const auto text = textOf(chunkOf(processor));
        EXPECT_NE(text.find("<Pattern id=\"2\" length=\"" + std::string(c.text) + "\">"), std::string::npos) << c.text;
        EXPECT_NE(text.find("reference=\"polarity\">" + step("0", "1.0")), std::string::npos);
        EXPECT_NE(text.find(step("7", c.text)), std::string::npos) << c.text;
    }
}

TEST(StateDocument, RandomStateRoundTripsBitForBit)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round)
    {
        Instance source;
        testing_support::randomise(source, random);
        // The quotes, ampersand and angle brackets have to be escaped in the XML attribute and
        // come back unchanged.
        source.presetManager.presetPath = "/home/u/Presets/User/Round \"" + juce::String(round) + "\" <&>.ml";
        const auto chunk = chunkOf(source);

        Instance restored;
        testing_support::mark(restored); // reserve slots differ from the source's and must stay
        const auto before = capture(restored);
        restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));

        const auto expected = capture(source);
        const auto actual = capture(restored);
        EXPECT_EQ(actual.parameters, expected.parameters);
        EXPECT_EQ(actual.presetPath, expected.presetPath);
        for (int p = 0; p < 8; ++p)
        {
            EXPECT_EQ(actual.bits[size_t(p)], expected.bits[size_t(p)]) << "length " << p;
            for (int slot = 0; slot < 8; ++slot)
                for (int s = 0; s < 32; ++s)
                {
                    // Skips 8 lengths, then 256 entries per pattern and 32 per slot: pattern 2,
                    // slot 5, step 10 is at 8 + 512 + 160 + 10 = 690. Slots 0 to 3 must come from
                    // the chunk, while slots 4 to 7 are not stored and must keep the target's
                    // earlier marks.
                    const size_t i = size_t(8 + p * 256 + slot * 32 + s);
                    EXPECT_EQ(actual.bits[i], slot < 4 ? expected.bits[i] : before.bits[i])
                        << "pattern " << p << " slot " << slot << " step " << s;
                }
        }
        // Writing the restored state again gives the same bytes.
        EXPECT_EQ(chunkOf(restored), chunk);
    }
}

TEST(StateDocument, FreshInstanceRestoresIntoAnotherUnchanged)
{
    Instance source, target;
    const auto chunk = chunkOf(source);
    target.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    EXPECT_EQ(capture(target), capture(source));
}

// What a damaged or odd chunk does to a processor that holds a marked state.
struct ChunkCase
{
    const char* name;
    // A function rather than ready bytes, so the 50 MB inputs are built only when their case runs
    // and released before the next one.
    std::function<std::string()> bytes;
    // Checks the processor after reading; empty means "nothing at all changed".
    std::function<void(Instance&)> expect;
    // True when the change counter should see exactly one delivery, which happens when the
    // document is accepted with a non-empty presetPath. The parameters need not have been read for
    // that.
    bool pathAnnounced = false;
};

void expectAppliedNewDocument(Instance& p)
{
    EXPECT_EQ(swing(p), 70.0f);
    EXPECT_EQ(p.presetManager.presetPath, "/x/New.ml");
}

std::string validChunk()
{
    Instance fresh;
    const auto chunk = chunkOf(fresh);
    return std::string(static_cast<const char*>(chunk.getData()), chunk.getSize());
}

// Overwrites bytes 4 to 7, lowest byte first, and leaves the text alone, so header and content can
// disagree. The chunk must have at least 8 bytes.
std::string withLength(std::string chunk, juce::uint32 length)
{
    for (int i = 0; i < 4; ++i)
        chunk[size_t(4 + i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    return chunk;
}

const std::vector<ChunkCase>& chunkCases()
{
    static const std::vector<ChunkCase> cases{
        {"empty", [] { return std::string(); }, {}},
        {"one byte", [] { return validChunk().substr(0, 1); }, {}},
        {"four bytes", [] { return validChunk().substr(0, 4); }, {}},
        {"eight bytes", [] { return validChunk().substr(0, 8); }, {}},
        {"header and one byte", [] { return validChunk().substr(0, 9); }, {}},
        {"wrong magic", [] { return "VC2?" + validChunk().substr(4); }, {}},
        {"magic in other byte order", [] { return "!2CV" + validChunk().substr(4); }, {}},
        {"length zero", [] { return withLength(validChunk(), 0); }, {}},
        {"length minus one", [] { return withLength(validChunk(), 0xffffffffu); }, {}},
        {"length INT_MIN", [] { return withLength(validChunk(), 0x80000000u); }, {}},
        {"length past the end, text cut short", [] { return withLength(validChunk().substr(0, 4000), 60000); }, {}},
        {"length past the end, text complete",
         [] { return chunkAround(document(kParameters), 1000000).substr(0, 8 + document(kParameters).size()); },
         expectAppliedNewDocument, true},
        {"length INT_MAX", [] { return chunkAround(document(kParameters), INT_MAX); }, expectAppliedNewDocument, true},
        {"length shorter than the text", [] { return chunkAround(document(kParameters), 20); }, {}},
        {"cut inside a multi-byte character",
         []
         {
             // F0 9F opens a four-byte UTF-8 character. The substr below also removes the
             // terminator, so the data ends in the middle of that character.
             const auto text = document(kParameters).substr(0, 60) + "\xf0\x9f";
             return chunkAround(text).substr(0, 8 + text.size());
         },
         {}},
        {"invalid UTF-8 in the root tag",
         []
         {
             // The literal is split because a hex escape takes in as many hex digits as follow,
             // and the "a" of "ane" would otherwise become part of "\xfe".
             return chunkAround(document(kParameters, "",
                                         "Morl\xff\xfe"
                                         "ane"));
         },
         {}},
        {"invalid UTF-8 inside the preset path",
         [] { return chunkAround(document(kParameters, "presetPath=\"/x/\xff\xfeN.ml\"")); },
         [](Instance& p)
         {
             EXPECT_EQ(swing(p), 70.0f);
             // Only the two ends of the path are checked; what the invalid bytes between them turn
             // into is left open.
             EXPECT_TRUE(p.presetManager.presetPath.startsWith("/x/"));
             EXPECT_TRUE(p.presetManager.presetPath.endsWith("N.ml"));
         },
         true},
        {"malformed XML", [] { return chunkAround(kHeader + "<Morlane presetPath=\"/x/New.ml\"><Parameters>"); }, {}},
        {"unterminated attribute",
         [] { return chunkAround(kHeader + "<Morlane presetPath=\"/x/New.ml><Sequencer/>"); },
         {}},
        {"not XML at all", [] { return chunkAround("just some text"); }, {}},
        {"root in other case", [] { return chunkAround(document(kParameters, "", "morlane")); }, {}},
        {"root of another maker", [] { return chunkAround(document(kParameters, "", "Other")); }, {}},
        {"zero byte inside the text", [] { return chunkAround(document(kParameters).substr(0, 50) + '\0' + "x"); }, {}},
        {"no Parameters", [] { return chunkAround(document(sequencer(patterns(8)))); },
         [](Instance& p)
         {
             // 61 is the marked swing, so the parameters were kept, while the path and the
             // patterns were still taken from the document.
             EXPECT_EQ(swing(p), 61.0f);
             EXPECT_EQ(p.presetManager.presetPath, "/x/New.ml");
             EXPECT_EQ(p.sequencerData.patternLength[7].load(), 17.0f);
         },
         true},
        {"no Sequencer", [] { return chunkAround(document(kParameters)); },
         [](Instance& p)
         {
             expectAppliedNewDocument(p);
             // 3 and 0.5 are the marked length and level of pattern 0, untouched because no
             // "Sequencer" arrived.
             EXPECT_EQ(p.sequencerData.patternLength[0].load(), 3.0f);
             EXPECT_EQ(level(p, 0, 0), 0.5f);
         },
         true},
        {"no presetPath", [] { return chunkAround(document(kParameters, "")); },
         [](Instance& p)
         {
             EXPECT_EQ(swing(p), 70.0f);
             // Without a path in the document the old one stays, and this case leaves
             // pathAnnounced false: the new parameters alone are not announced.
             EXPECT_EQ(p.presetManager.presetPath, "/marked/Marked.ml");
         }},
        {"empty presetPath", [] { return chunkAround(document(kParameters, "presetPath=\"\"")); },
         [](Instance& p) { EXPECT_EQ(p.presetManager.presetPath, "/marked/Marked.ml"); }},
        {"parameters in other case are not the parameters",
         [] { return chunkAround(document("<parameters><PARAM id=\"SequencerSwing\" value=\"70.0\"/></parameters>")); },
         [](Instance& p) { EXPECT_EQ(swing(p), 61.0f); }, true},
        {"seven patterns: the eighth keeps its values", [] { return chunkAround(document(sequencer(patterns(7)))); },
         [](Instance& p)
         {
             for (int i = 0; i < 7; ++i)
             {
                 EXPECT_EQ(p.sequencerData.patternLength[i].load(), float(10 + i));
                 EXPECT_EQ(level(p, i, 0), 0.25f);
                 // Marked levels are 0.5 plus 0.001 times the step's index, so step 1 of pattern 2
                 // holds 0.5 + 0.513 = 1.013. This exceeds the level range and still has to
                 // survive, because values the document does not mention are not clamped.
                 EXPECT_EQ(level(p, i, 1), 0.5f + 0.001f * float(i * 256 + 1)); // missing step kept
             }
             // The marked length of a pattern is its index plus 3, so 10 here means that pattern 7
             // was not touched.
             EXPECT_EQ(p.sequencerData.patternLength[7].load(), 10.0f);
             EXPECT_EQ(level(p, 7, 0), 0.5f + 0.001f * float(7 * 256));
         },
         true},
        {"nine patterns: the ninth is ignored", [] { return chunkAround(document(sequencer(patterns(9)))); },
         [](Instance& p)
         {
             for (int i = 0; i < 8; ++i)
                 EXPECT_EQ(p.sequencerData.patternLength[i].load(), float(10 + i));
         },
         true},
        {"patterns and lanes by position, whatever their tag and id",
         []
         {
             // The ids contradict the positions on purpose. "X" with id 5 must land in pattern 0,
             // "Y" with id 3 in lane 0, and "Z" with id 0 in lane 1.
             return chunkAround(document(sequencer("<X id=\"5\" length=\"9\"><Y id=\"3\">" + step("0", "0.125") +
                                                   "</Y><Z id=\"0\">" + step("0", "0.75") + "</Z></X>")));
         },
         [](Instance& p)
         {
             EXPECT_EQ(p.sequencerData.patternLength[0].load(), 9.0f);
             EXPECT_EQ(level(p, 0, 0), 0.125f);
             EXPECT_EQ(p.sequencerData.stepValues[0][1][0].load(), 0.75f);
             // Pattern 5, the one named by the id, still has its marked length of 5 + 3 = 8.
             EXPECT_EQ(p.sequencerData.patternLength[5].load(), 8.0f);
         },
         true},
        {"reversed steps land by id",
         []
         {
             std::string steps;
             // Each step carries its own number divided by 32, so a value in the wrong place is
             // visible. These fractions are exact in binary (31 / 32 is 0.96875), which allows the
             // comparison for equality.
             for (int s = 31; s >= 0; --s)
                 steps += step(std::to_string(s), juce::String(s / 32.0).toStdString());
             return chunkAround(document(sequencer(pattern("32", steps))));
         },
         [](Instance& p)
         {
             for (int s = 0; s < 32; ++s)
                 EXPECT_EQ(level(p, 0, s), float(s / 32.0));
         },
         true},
        {"duplicate step ids: the first wins",
         [] { return chunkAround(document(sequencer(pattern("4", step("2", "0.1") + step("2", "0.9"))))); },
         [](Instance& p) { EXPECT_EQ(level(p, 0, 2), 0.1f); }, true},
        {"ids that are not exact decimal text match no step",
         []
         {
             // A lenient integer reader would take the first four ids as 7, 3, 4 and 5. The next
             // two are out of range, and the last element has no id.
             return chunkAround(document(
                 sequencer(pattern("4", step("07", "0.1") + step("+3", "0.1") + step(" 4", "0.1") + step("5.0", "0.1") +
                                            step("32", "0.1") + step("-1", "0.1") + "<STEP value=\"0.1\"/>"))));
         },
         [](Instance& p)
         {
             // Beside the steps a lenient reader would hit, 0 catches a missing id read as zero
             // and 31 catches an id of 32 pulled back into range.
             for (int s : {0, 3, 4, 5, 7, 31})
                 EXPECT_EQ(level(p, 0, s), 0.5f + 0.001f * float(s)) << s;
         },
         true},
        {"text between elements is not an element",
         [] { return chunkAround(document(sequencer("stray text" + pattern("6", "more text" + step("0", "0.3"))))); },
         [](Instance& p)
         {
             // Had the stray text counted as a child, the pattern would have moved to position 1
             // and pattern 0 would have kept its marked length of 3.
             EXPECT_EQ(p.sequencerData.patternLength[0].load(), 6.0f);
             EXPECT_EQ(level(p, 0, 0), 0.3f);
         },
         true},
        // Found by fuzzing: the framework's parser never returns from a
        // processing instruction followed by text inside an element.
        {"processing instruction inside the document",
         [] { return chunkAround(document(kParameters + "<?x?>text" + sequencer(patterns(8)))); },
         {}},
        // Found by fuzzing: the framework's parser steps past the end of the
        // text on a character reference cut off there, and misreads the text
        // one naming no character makes. References to characters still read.
        {"a hex character reference cut off at the end",
         [] { return chunkAround(kHeader + "<Morlane presetPath=\"/x/New.ml\">" + kParameters + "a&#x"); },
         {}},
        {"a longer hex character reference cut off at the end",
         [] { return chunkAround(kHeader + "<Morlane presetPath=\"/x/New.ml\">" + kParameters + "abc&#x1F"); },
         {}},
        {"a decimal character reference cut off in an attribute",
         [] { return chunkAround(kHeader + "<Morlane presetPath=\"/x/New.ml&#12"); },
         {}},
        {"character references naming no character",
         [] {
             // In order: one past the last Unicode code point, the NUL character, a lone
             // surrogate, and a number too large for 32 bits.
             return chunkAround(document(kParameters + "&#x110000;&#0;&#xD800;&#x123456789;" + sequencer(patterns(8))));
         },
         {}},
        {"character references to characters",
         [] {
             // One decimal and two hexadecimal references, the last beyond 16 bits. They are plain
             // text under the root and must not disturb the elements around them.
             return chunkAround(
                 document(kParameters + "&#65;&#x42;&#x1F600;" + sequencer(pattern("6", step("0", "0.3")))));
         },
         [](Instance& p)
         {
             EXPECT_EQ(p.sequencerData.patternLength[0].load(), 6.0f);
             EXPECT_EQ(level(p, 0, 0), 0.3f);
         },
         true},
        // The framework's parser expands a document type's entities without limit.
        {"a document type whose entity names itself",
         []
         {
             // The document type has to come before the root, so the XML declaration is cut off
             // the built document and the type is put in its place.
             return chunkAround("<!DOCTYPE Morlane [<!ENTITY a \"x&a;\">]>" +
                                document(kParameters + "&a;").substr(kHeader.size()));
         },
         {}},
        {"a 50 MB chunk of noise",
         []
         {
             std::string noise(50 * 1024 * 1024, '\0');
             std::mt19937 random(5);
             // Yields bytes 1 to 255 and no zero, so the noise does not end early at a terminator.
             for (auto& c : noise)
                 c = static_cast<char>(random() % 255 + 1);
             return chunkAround(noise);
         },
         {}},
        {"a 50 MB document",
         []
         {
             // The counterpart of the noise case: size alone is no reason for refusal. The pattern
             // comes after the huge comment, so the reader has to get past it to apply length 12.
             return chunkAround(document(kParameters + "<!--" + std::string(50 * 1024 * 1024, 'x') + "-->" +
                                         sequencer(pattern("12", step("0", "0.25")))));
         },
         [](Instance& p)
         {
             expectAppliedNewDocument(p);
             EXPECT_EQ(p.sequencerData.patternLength[0].load(), 12.0f);
         },
         true},
    };
    return cases;
}

TEST(StateDocument, DamagedAndOddChunksHaveTheDocumentedOutcome)
{
    for (const auto& c : chunkCases())
    {
        SCOPED_TRACE(c.name);
        Instance processor;
        // Marks are set before the snapshot and the counter, so both describe only what the chunk
        // does.
        testing_support::mark(processor);
        const auto before = capture(processor);
        ChangeCounter changes(processor.presetManager);

        const auto bytes = c.bytes();
        processor.setStateInformation(bytes.data(), static_cast<int>(bytes.size()));

        if (c.expect)
            c.expect(processor);
        else
            EXPECT_TRUE(capture(processor) == before);
        // Also checked for refused chunks, where not a single announcement may be delivered.
        EXPECT_EQ(changes.delivered(), c.pathAnnounced ? 1 : 0);
    }
}

TEST(StateDocument, NullDataChangesNothing)
{
    Instance processor;
    testing_support::mark(processor);
    const auto before = capture(processor);
    processor.setStateInformation(nullptr, 0);
    // A size of 100 with a null pointer must be refused before a byte is read.
    processor.setStateInformation(nullptr, 100);
    EXPECT_TRUE(capture(processor) == before);
}

// Lenient numbers: anything that is not a finite float reads as 0, lengths
// become whole steps 1..32 and levels stay within 0..1.
TEST(StateDocument, NumbersAreReadLenientlyAndNeverNonFinite)
{
    // Each text is used once as a level and once as a length. "5.7" gives level 1, clamped, and
    // length 5, truncated; "0.25" truncates to 0 and is raised to length 1. "3e38" still fits a
    // float and clamps to the top, while "3.5e38" does not fit and reads as 0.
    const struct
    {
        const char* text; // nullptr: attribute absent
        float value;      // as a level
        float length;
    } cases[] = {
        {"0.25", 0.25f, 1.0f},
        {" 5 ", 1.0f, 5.0f},
        {"5.7", 1.0f, 5.0f},
        {"abc", 0.0f, 1.0f},
        {"", 0.0f, 1.0f},
        {nullptr, 0.0f, 1.0f},
        {"nan", 0.0f, 1.0f},
        {"NaN", 0.0f, 1.0f},
        {"-nan", 0.0f, 1.0f},
        {"inf", 0.0f, 1.0f},
        {"-inf", 0.0f, 1.0f},
        {"Infinity", 0.0f, 1.0f},
        {"1e99", 0.0f, 1.0f},
        {"-1e99", 0.0f, 1.0f},
        {"1e999", 0.0f, 1.0f},
        {"3.5e38", 0.0f, 1.0f},
        {"3e38", 1.0f, 32.0f},
        {"-0", 0.0f, 1.0f},
        {"0", 0.0f, 1.0f},
        {"-3", 0.0f, 1.0f},
        {"33", 1.0f, 32.0f},
        {"1e9", 1.0f, 32.0f},
        {"12abc", 1.0f, 12.0f},
        {"1e-45", 1e-45f, 1.0f},
        // Exponents longer than the framework's reader can count (found by fuzzing).
        {"1e9999999999", 0.0f, 1.0f},
        {"-1e+9999999999", 0.0f, 1.0f},
        {"1e-9999999999", 0.0f, 1.0f},
        {"2e00000000001", 1.0f, 20.0f},
        {"1.5.e99999999999", 1.0f, 1.0f},
        {"7 e99999999999", 1.0f, 7.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "absent" : c.text);
        // A null text leaves the whole attribute out, which is a different case from the empty
        // attribute produced by "".
        const std::string attribute = c.text == nullptr ? "" : std::string(" value=\"") + c.text + "\"";
        const std::string length = c.text == nullptr ? "" : std::string(" length=\"") + c.text + "\"";
        const auto chunk = chunkAround(
            document(sequencer("<Pattern" + length + "><LANE><STEP id=\"0\"" + attribute + "/></LANE></Pattern>")));
        Instance processor;
        processor.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
        // Bits are compared because equality would let a negative zero pass: "-0" has to be stored
        // as plain 0. The tiny 1e-45, the smallest float above zero, must also survive exactly.
        EXPECT_EQ(testing_support::bitsOf(level(processor, 0, 0)), testing_support::bitsOf(c.value));
        EXPECT_EQ(processor.sequencerData.patternLength[0].load(), c.length);
    }
}

TEST(StateDocument, NonFiniteParameterValuesReadAsZeroAndAreClamped)
{
    for (const char* text : {"nan", "inf", "-inf", "1e99"})
    {
        SCOPED_TRACE(text);
        const auto chunk =
            chunkAround(document("<Parameters><PARAM id=\"SequencerSwing\" value=\"" + std::string(text) +
                                 "\"/><PARAM id=\"EnvelopeLag\" value=\"" + text + "\"/></Parameters>"));
        Instance processor;
        processor.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
        // Non-finite text becomes 0 first and is then clamped to the parameter's range, giving the
        // lower ends 20 and 1. Clamping infinity directly would have given the upper end instead.
        EXPECT_EQ(swing(processor), 20.0f);
        EXPECT_EQ(processor.parameters.getRawParameterValue(morlane::kParameter_EnvelopeLag)->load(), 1.0f);
    }
}

// Found by fuzzing: whatever a parameter element holds, the state read from it
// is written back completely, so saving and restoring again changes nothing.
TEST(StateDocument, OddParameterElementsReadIntoAStateThatSavesWhole)
{
    const std::string elements[] = {
        "<PARAM id=\"EnvelopeLag\"/>",
        "<PARAM id=\"EnvelopeLag\" value=\"40\"/><PARAM id=\"EnvelopeLag\" value=\"90\"/>",
        "<STEP id=\"EnvelopeLag\" value=\"40\"/><PARAM id=\"SequencerSwing\" value=\"base64:AAAA\"/>",
        "<PARAM id=\"EnvelopeLag\" value=\"40\"><PARAM id=\"EnvelopeDepth\" value=\"3\"/></PARAM>text",
        "<PARAM id=\"Unknown\" value=\"1\"/><PARAM value=\"2\"/><PARAM id=\"PatternNumber\" value=\"99\"/>",
    };
    for (const auto& element : elements)
    {
        SCOPED_TRACE(element);
        const auto chunk = chunkAround(document("<Parameters>" + element + "</Parameters>"));
        Instance first, second;
        // Gives the first instance a lag that differs from the default, so a parameter left out of
        // the saved chunk would make the second, fresh instance disagree.
        testing_support::setParameter(first, morlane::kParameter_EnvelopeLag, 123.0f);
        first.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
        const auto written = chunkOf(first);
        second.setStateInformation(written.getData(), static_cast<int>(written.getSize()));
        EXPECT_TRUE(capture(first) == capture(second));
        // Comparing the text as well catches differences in how the state is written that the
        // snapshot would not show.
        EXPECT_EQ(textOf(chunkOf(second)), textOf(written));
    }

    // The first entry of an id counts; one without a value reads as 0 (the range's start).
    Instance processor;
    const auto chunk = chunkAround(document("<Parameters><PARAM id=\"EnvelopeLag\" value=\"40\"/>"
                                            "<PARAM id=\"EnvelopeLag\" value=\"90\"/><PARAM id=\"SequencerSwing\"/>"
                                            "</Parameters>"));
    processor.setStateInformation(chunk.data(), static_cast<int>(chunk.size()));
    // A parameter value can pass through a normalised 0 to 1 form and back, so a small rounding
    // error is allowed. The tolerance is far too small to let the duplicate's 90 pass.
    EXPECT_NEAR(processor.parameters.getRawParameterValue(morlane::kParameter_EnvelopeLag)->load(), 40.0f, 1e-3f);
    EXPECT_EQ(swing(processor), 20.0f);
}

TEST(StateDocument, WriterNeverWritesANonFiniteValue)
{
    Instance processor;
    // Stored directly in the sequencer data because the reader turns such values into 0; this way
    // the writer's own check is put to the test.
    processor.sequencerData.stepValues[0][0][0].store(std::numeric_limits<float>::quiet_NaN());
    processor.sequencerData.stepValues[0][0][1].store(std::numeric_limits<float>::infinity());
    const auto text = textOf(chunkOf(processor));
    EXPECT_NE(text.find(step("0", "0.0") + step("1", "0.0")), std::string::npos);
}
} // namespace
