// Writes the fuzz targets' seed corpora with the product's own writers:
// state chunks, preset files and a settings file, from fresh, random and
// edge-case states.
//
//   pulsane_fuzz_seeds <corpus folder>
#include "plugin/shell/processor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <random>

namespace
{
// Fills every pattern and parameter from one generator, so the order of the draws decides the
// values each state gets.
void randomise(MorlaneTemplateAudioProcessor& processor, std::mt19937& random, bool shortPatterns)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto& data = processor.sequencerData;
    for (int p = 0; p < morlane::kNumPatterns; ++p)
    {
        // Short patterns are 1, 2, 3 and so on steps long, by index. Otherwise a draw of 0.5 gives
        // int(15.5) = 15, so a length of 16.
        data.patternLength[p].store(shortPatterns ? float(1 + p) : float(1 + int(unit(random) * 31.0f)));
        for (int l = 0; l < morlane::kNumLanes; ++l)
            for (int s = 0; s < morlane::kMaxSteps; ++s)
                data.stepValues[p][l][s].store(l == 0 ? unit(random) : float(int(unit(random) * 4.0f)));
    }
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost(unit(random));
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means a wrong call, 1 a folder or seed that could not be written.
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI framework;
    // A relative argument is resolved against the working directory, an absolute one is taken as
    // it is.
    const auto corpus = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto state = corpus.getChildFile("state"), preset = corpus.getChildFile("preset"),
               preference = corpus.getChildFile("preference");
    for (const auto& folder : {state, preset, preference})
        if (!folder.createDirectory())
            return 1;

    // The constant seed makes repeated runs of one build draw the same values.
    std::mt19937 random(1);
    for (int i = 0; i < 4; ++i)
    {
        MorlaneTemplateAudioProcessor processor;
        // State 0 stays fresh, 1 and 3 get random lengths, and 2 gets the short ones.
        if (i > 0)
            randomise(processor, random, i == 2);
        // Quotes, ampersand and angle brackets must be escaped in an XML attribute. The path is
        // set before the chunk is taken, so that seed carries it.
        if (i == 3)
            processor.presetManager.presetPath = "/home/user/Presets/User/A \"quoted\" & <odd> name.ml";

        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        if (!state.getChildFile("chunk" + juce::String(i)).replaceWithData(chunk.getData(), chunk.getSize()))
            return 1;
        if (!processor.presetManager.savePreset(preset.getChildFile("preset" + juce::String(i) + ".ml")))
            return 1;
    }

    // A short document: the smallest accepted shape, for fast mutation.
    const juce::String small = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Morlane presetPath=\"/a/B.ml\">"
                               "<Parameters><PARAM id=\"SequencerSwing\" value=\"60.0\"/></Parameters><Sequencer>"
                               "<Pattern id=\"0\" length=\"4.0\"><LANE id=\"0\" reference=\"level\">"
                               "<STEP id=\"0\" value=\"0.5\"/><STEP id=\"1\" value=\"nan\"/></LANE></Pattern>"
                               "</Sequencer></Morlane>";
    juce::MemoryBlock chunk;
    chunk.append("VC2!", 4);
    // The length counts the text without its terminating zero, which is still appended: 100 bytes
    // of text make a chunk of 4 + 4 + 100 + 1 = 109 bytes.
    const auto length = static_cast<juce::uint32>(small.getNumBytesAsUTF8());
    chunk.append(&length, 4);
    chunk.append(small.toRawUTF8(), small.getNumBytesAsUTF8() + 1);
    state.getChildFile("small").replaceWithData(chunk.getData(), chunk.getSize());
    // The preset seed is plain text without the chunk's framing, and names a product and version
    // in place of the path.
    preset.getChildFile("small.ml")
        .replaceWithText(small.replace("presetPath=\"/a/B.ml\"", "product=\"Pulsane v3\" version=\"3.0.1\""));

    // The settings file as the store writes it.
    const auto home = corpus.getChildFile("home");
    // HOME has to change before the processor is built, so that its store writes below the corpus
    // folder, where the copy afterwards looks for the file. The inner block destroys the processor
    // before that copy.
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    {
        MorlaneTemplateAudioProcessor processor;
        processor.preferenceManager.setPreference("EditorScale", 1.5);
    }
    home.getChildFile("Morlane/Pulsane v3/Pulsane v3.settings").copyFileTo(preference.getChildFile("settings"));
    home.deleteRecursively();
    return 0;
}
