/*
 * Produces saved plug-in states as fixture files and reads them back. Both public makers lead into
 * makeFixtures, which starts a new plug-in for each fixture, optionally loads a hand-built chunk,
 * sends host parameter changes through a processed block and writes the resulting state to disk.
 * That order matters, because the saved state has to include the changes made after the chunk was
 * loaded.
 */
#include "session_fixtures.h"

#include "support/host/raw_plugin.h"
#include "support/host/vst3_module.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <span>
#include <vector>

namespace host
{
namespace
{
using namespace Steinberg;

constexpr Vst::ParamID kBypass = 0x62797073;
// Used both to start the plug-in and to size the buffers, so the two always agree.
constexpr int32 kBlock = 512;

// One block of silence carrying the host's parameter changes.
void sendChanges(RawPlugin& plugin, ParameterChanges& changes)
{
    // Both channels share one vector: samples 0 to 511 are the first, 512 to 1023 the second.
    std::vector<float> in(kBlock * 2, 0.0f), out(kBlock * 2, 0.0f);
    float* inputs[2] = {in.data(), in.data() + kBlock};
    float* outputs[2] = {out.data(), out.data() + kBlock};
    plugin.process(kBlock, inputs, outputs, nullptr, &changes);
}
} // namespace

juce::File sessionFixtureFolder()
{
    // The folder is fixed at compile time by a macro, which must hold an absolute path, as
    // juce::File expects.
    return juce::File(PULSANE_HOST_FIXTURES);
}

// Returns an empty block if the file cannot be read, so callers should check the size.
juce::MemoryBlock readSessionFixture(const SessionFixture& fixture)
{
    juce::MemoryBlock bytes;
    sessionFixtureFolder().getChildFile(fixture.file).loadFileAsData(bytes);
    return bytes;
}

// Builds the state as XML by hand, without asking a plug-in for it, and packs it in JUCE's binary
// form. Parameter values are in plain units, such as 62 for swing, not normalised.
juce::MemoryBlock busyChunk()
{
    juce::XmlElement root("Morlane");
    root.setAttribute("presetPath", "~/.local/share/Morlane/Pulsane v3/Presets/User/Busy Session.ml");
    root.setAttribute("presetEdited", 1);
    auto* parameters = root.createNewChildElement("Parameters");
    const std::pair<const char*, double> values[] = {
        {"PatternNumber", 3.0},   {"SequencerRateNum", 3.0}, {"SequencerRateDenom", 8.0}, {"SequencerSwing", 62.0},
        {"EnvelopeShape", -40.0}, {"EnvelopeLag", 37.0},     {"EnvelopeDepth", 150.0}};
    for (const auto& [id, value] : values)
    {
        auto* parameter = parameters->createNewChildElement("PARAM");
        parameter->setAttribute("id", id);
        parameter->setAttribute("value", value);
    }
    auto* sequencer = root.createNewChildElement("Sequencer");
    // The fixed seed makes each run give the same chunk. Reordering the loops or the draws would
    // change the values.
    juce::Random random(3001);
    const char* lanes[] = {"level", "polarity", "divisions", "type"};
    for (int p = 0; p < 8; ++p)
    {
        auto* pattern = sequencer->createNewChildElement("Pattern");
        pattern->setAttribute("id", p);
        // Gives eight different lengths within 1 to 32: pattern 0 gets 1 + 4 = 5, pattern 4 gets 1
        // + 32 % 32 = 1.
        pattern->setAttribute("length", 1 + (p * 7 + 4) % 32);
        for (int l = 0; l < 4; ++l)
        {
            auto* lane = pattern->createNewChildElement("LANE");
            lane->setAttribute("id", l);
            lane->setAttribute("reference", lanes[l]);
            // All 32 steps are written, even those beyond the pattern's length.
            for (int s = 0; s < 32; ++s)
            {
                auto* step = lane->createNewChildElement("STEP");
                step->setAttribute("id", s);
                // Ranges by lane: level from 0 up to but not including 1, polarity 0 or 1,
                // divisions 1 to 4, type 0 to 5.
                const double value = l == 0   ? static_cast<double>(random.nextFloat())
                                     : l == 1 ? random.nextInt(2)
                                     : l == 2 ? 1 + random.nextInt(4)
                                              : random.nextInt(6);
                step->setAttribute("value", value);
            }
        }
    }
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(root, chunk);
    return chunk;
}

namespace
{
// The fixtures into the folder, each made by a fresh instance of the module.
int makeFixtures(const juce::File& bundle, const juce::File& folder, const SessionFixture* fixtures, size_t count,
                 bool withTriggers)
{
    Vst3Module module(bundle);
    if (module.factory() == nullptr)
    {
        std::fprintf(stderr, "%s\n", module.error().toRawUTF8());
        return 1;
    }
    folder.createDirectory();
    for (const auto& fixture : std::span(fixtures, count))
    {
        RawPlugin plugin;
        // A failure here or when saving ends the run with 1, leaving fixtures already written in
        // place.
        if (!plugin.create(*module.factory()) || !plugin.start(kBlock))
            return 1;
        if (fixture.busy)
        {
            // Comes before the changes, which would otherwise be overwritten by the chunk's own
            // values, such as its depth of 150.
            plugin.setState(busyChunk());
            ParameterChanges changes;
            changes.set(plugin.parameterID("Envelope Depth"), 0.8);
            for (const auto& [title, value] : kTriggerSessionValues)
                if (withTriggers)
                    changes.set(plugin.parameterID(title), value);
            sendChanges(plugin, changes);
        }
        // Bypass goes in a block of its own, after any busy changes, so a fixture can be both.
        if (fixture.bypassed)
        {
            ParameterChanges changes;
            changes.set(kBypass, 1.0);
            sendChanges(plugin, changes);
        }
        const auto state = plugin.getState();
        if (!folder.getChildFile(fixture.file).replaceWithData(state.getData(), state.getSize()))
            return 1;
        std::printf("%s: %d bytes\n", fixture.file, static_cast<int>(state.getSize()));
    }
    return 0;
}
} // namespace

int makeSessionFixtures(const juce::File& bundle, const juce::File& folder)
{
    return makeFixtures(bundle, folder, kSessionFixtures, std::size(kSessionFixtures), false);
}

int makeNewSessionFixture(const juce::File& bundle, const juce::File& folder)
{
    // Passes the address of a single fixture as an array of one.
    return makeFixtures(bundle, folder, &kTriggerSessionFixture, 1, true);
}
} // namespace host
