// The LV2 and VST3 bundles hosted through the framework's own hosting, compared
// sample by sample with the processor run in this process.

#include "audio_files.h"
#include "child_process.h"
#include "edited_state.h"
#include "in_process_host.h"

#include "engine/parameter_table.h"
#include "plugin/shell/processor.h"

#include <gtest/gtest.h>

namespace
{
using formats::runProcess;

// VST3 runs are given this bundle's own path, while LV2 runs are given the folder that holds the
// bundle plus the URI, since LV2 hosts search folders for a plug-in by its URI.
const juce::File kLv2Bundle{PULSANE_BUILT_LV2_BUNDLE};
const juce::File kVst3Bundle{PULSANE_BUILT_VST3_BUNDLE};
const std::string kUri = PULSANE_LV2_URI;

// A private HOME keeps bundles installed for the user out of the hosts' view.
class PluginFormatsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(home.createDirectory()); }
    void TearDown() override { home.deleteRecursively(); }

    // The search path holds just the folder with the built bundle, so a copy installed elsewhere
    // with the same URI isn't picked up in its place.
    std::map<std::string, std::string> environment() const
    {
        return {{"HOME", home.getFullPathName().toStdString()},
                {"LV2_PATH", kLv2Bundle.getParentDirectory().getFullPathName().toStdString()}};
    }

    // GoogleTest builds a new fixture object for each test, so each gets its own random folder,
    // and tests running side by side can't delete each other's files.
    juce::File home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pulsane-formats-test-" + juce::Uuid().toString());
};

// One setup to render three ways. The parameters are plain values keyed by parameter ID; the test
// turns them into the normalised values and display names that the runner takes.
struct FormatCase
{
    const char* name;
    int channels;
    bool withState;
    std::map<juce::String, float> parameters;
    bool lv2; // the LV2 bundle has stereo ports only
};

// For each case the same input goes through a processor in this process, the VST3 bundle and,
// where the case allows it, the LV2 bundle, the last two in child processes. The in-process result
// is the reference, and the comparisons have no tolerance.
TEST_F(PluginFormatsTest, Lv2AndVst3OutputEqualsTheProcessorWithTheTransportStopped)
{
    using namespace morlane;
    // Values whose linear normalisation over the declared range is exact in
    // float, so that the LV2 host's plain values arrive unrounded.
    const std::vector<FormatCase> cases = {
        {"defaults", 2, false, {}, true},
        {"busy pattern and every parameter",
         2,
         true,
         {{kParameter_PatternNumber, 2.0f},
          {kParameter_SequencerRateN, 3.0f},
          {kParameter_SequencerRateD, 16.0f},
          {kParameter_SequencerSwing, 65.0f},
          {kParameter_EnvelopeShape, 50.0f},
          {kParameter_EnvelopeLag, 150.5f},
          {kParameter_EnvelopeDepth, 150.0f}},
         true},
        {"mono, odd pattern length",
         1,
         true,
         {{kParameter_PatternNumber, 3.0f}, {kParameter_EnvelopeLag, 1.0f}},
         false},
    };

    const auto runner = [&](std::vector<std::string> arguments) { return runProcess(arguments, environment()); };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::File in = home.getChildFile("in.wav"), state = home.getChildFile("state.bin");
        // The input is written and then read back, so the reference hears the samples the child
        // processes find in the file, with any rounding by the file format already in them.
        ASSERT_TRUE(formats::writeAudio(in, formats::makeSignal(c.channels, 40000, 48000.0, 3), 48000.0));
        const auto input = formats::readAudio(in);
        ASSERT_TRUE(input.has_value());

        // A new processor for each case, so no settings carry over from the one before.
        MorlaneTemplateAudioProcessor reference;
        std::vector<std::string> common;
        if (c.withState)
        {
            // The same bytes go to the reference and into the file named by --state, so all
            // renderings start from one state.
            const auto chunk = formats::editedState();
            ASSERT_FALSE(chunk.isEmpty()) << "the processor wrote no state";
            reference.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
            ASSERT_TRUE(state.replaceWithData(chunk.getData(), chunk.getSize()));
            common = {"--state", state.getFullPathName().toStdString()};
        }
        formats::HostSettings host;
        host.parameters = c.parameters;
        host.playing = false;

        // Host automation sends normalised values: VST3 carries the plug-in's
        // own normalisation, LV2 plain values over the declared range.
        std::vector<std::string> vst3Sets = common, lv2Sets = common;
        for (const auto& [id, value] : c.parameters)
        {
            // Looked up by ID here, but the runner is given the display name, hence getName below.
            auto* parameter = reference.parameters.getParameter(id);
            const auto range = parameter->getNormalisableRange();
            const std::string name = parameter->getName(100).toStdString();
            vst3Sets.insert(vst3Sets.end(),
                            {"--set", name + "=" + juce::String(parameter->convertTo0to1(value), 9).toStdString()});
            // Position within the range without the parameter's own curve: in a range from 0 to
            // 200, a value of 150 would give 0.75. It equals convertTo0to1 only where that mapping
            // is linear.
            const float linear = (value - range.start) / (range.end - range.start);
            lv2Sets.insert(lv2Sets.end(), {"--set", name + "=" + juce::String(linear, 9).toStdString()});
        }
        const auto expected = formats::runInProcess(reference, input->buffer, 48000.0, host);
        // firstDifference gives -1 for equal buffers. If the settings left the input unchanged,
        // bundles that ignored them would pass as well, so this shows that the comparison means
        // something. The defaults case has neither state nor parameters and is left out.
        if (!common.empty() || c.parameters.count(kParameter_EnvelopeDepth) > 0)
        {
            EXPECT_NE(formats::firstDifference(expected, input->buffer), -1) << "these settings must change the sound";
        }

        const juce::File vst3Out = home.getChildFile("vst3.wav"), lv2Out = home.getChildFile("lv2.wav");
        std::vector<std::string> vst3 = {PULSANE_PLUGIN_RUNNER, "vst3", kVst3Bundle.getFullPathName().toStdString(),
                                         in.getFullPathName().toStdString(), vst3Out.getFullPathName().toStdString()};
        vst3.insert(vst3.end(), vst3Sets.begin(), vst3Sets.end());
        const auto vst3Run = runner(vst3);
        // An ASSERT ends the whole test, later cases included, whereas a difference in sound is
        // only recorded and the loop goes on.
        ASSERT_EQ(vst3Run.exitCode, 0) << vst3Run.err;
        const auto vst3Audio = formats::readAudio(vst3Out);
        ASSERT_TRUE(vst3Audio.has_value());
        EXPECT_EQ(formats::firstDifference(vst3Audio->buffer, expected), -1) << "VST3 differs from in-process";

        if (!c.lv2)
            continue;
        std::vector<std::string> lv2 = {PULSANE_PLUGIN_RUNNER,
                                        "lv2",
                                        kLv2Bundle.getParentDirectory().getFullPathName().toStdString(),
                                        kUri,
                                        in.getFullPathName().toStdString(),
                                        lv2Out.getFullPathName().toStdString()};
        lv2.insert(lv2.end(), lv2Sets.begin(), lv2Sets.end());
        const auto lv2Run = runner(lv2);
        ASSERT_EQ(lv2Run.exitCode, 0) << lv2Run.err;
        const auto lv2Audio = formats::readAudio(lv2Out);
        ASSERT_TRUE(lv2Audio.has_value());
        EXPECT_EQ(formats::firstDifference(lv2Audio->buffer, expected), -1) << "LV2 differs from in-process";
        EXPECT_EQ(formats::firstDifference(lv2Audio->buffer, vst3Audio->buffer), -1) << "LV2 differs from VST3";
    }
}
// The presetPath of a state chunk ("VC2!", a length, the document), empty when it has none.
juce::String presetPathOf(const juce::File& chunkFile)
{
    // The tag and the length take four bytes each, so a chunk of 8 bytes or fewer holds no
    // document.
    juce::MemoryBlock chunk;
    if (!chunkFile.loadFileAsData(chunk) || chunk.getSize() <= 8)
        return {};
    const auto length =
        static_cast<size_t>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(chunk.getData()) + 4));
    // The stored length is capped by what the file really holds: with 108 bytes and a length of
    // 500, 100 bytes are read.
    const auto document = juce::parseXML(juce::String::fromUTF8(
        static_cast<const char*>(chunk.getData()) + 8, static_cast<int>(std::min(length, chunk.getSize() - 8))));
    // Text that doesn't parse gives a null document and so an empty path, which can't match the
    // path a test expects.
    return document != nullptr ? document->getStringAttribute("presetPath") : juce::String();
}

// How most Linux users install plug-ins: only the bundle, copied by hand into
// ~/.vst3 or ~/.lv2, and no per-user preset folder. A fresh instance's preset
// library then starts at the Default of the factory presets the bundle carries,
// so that previous and next step through the 15 of them.
TEST_F(PluginFormatsTest, ABundleCopiedIntoTheHomeFolderFindsItsFactoryPresets)
{
    // A tenth of a second is enough, as the test looks at the saved state and not at the sound.
    const auto in = home.getChildFile("in.wav");
    ASSERT_TRUE(formats::writeAudio(in, formats::makeSignal(2, 4800, 48000.0, 1), 48000.0));
    // The folder is relative to the private home, the presets path to the bundle.
    struct Case
    {
        const char* format;
        juce::File built;
        const char* folder;
        const char* presets;
    };
    const Case cases[] = {{"vst3", kVst3Bundle, ".vst3", "Contents/Resources/Presets/Factory"},
                          {"lv2", kLv2Bundle, ".lv2", "Presets/Factory"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The copy keeps the built bundle's folder name; copyDirectoryTo fills it with the
        // contents.
        const auto bundle = home.getChildFile(c.folder).getChildFile(c.built.getFileName());
        ASSERT_TRUE(bundle.createDirectory());
        ASSERT_TRUE(c.built.copyDirectoryTo(bundle));
        const auto state = home.getChildFile(juce::String(c.format) + ".state");
        std::vector<std::string> run = {PULSANE_PLUGIN_RUNNER, c.format};
        if (juce::String(c.format) == "vst3")
            run.push_back(bundle.getFullPathName().toStdString());
        else
            run.insert(run.end(), {bundle.getParentDirectory().getFullPathName().toStdString(), kUri});
        run.insert(run.end(),
                   {in.getFullPathName().toStdString(), home.getChildFile("out.wav").getFullPathName().toStdString(),
                    "--state-out", state.getFullPathName().toStdString()});
        // Not environment(), whose LV2_PATH leads to the built bundle: here the host must find the
        // copy.
        const auto result = runProcess(run, {{"HOME", home.getFullPathName().toStdString()},
                                             {"LV2_PATH", home.getChildFile(".lv2").getFullPathName().toStdString()}});
        ASSERT_EQ(result.exitCode, 0) << result.err;

        const auto factory = bundle.getChildFile(c.presets);
        // The path must lie inside the copy, so presets found in the build folder would fail the
        // test.
        EXPECT_EQ(presetPathOf(state), factory.getChildFile("Default.ml").getFullPathName());
        EXPECT_EQ(factory.findChildFiles(juce::File::findFiles, false, "*.ml").size(), 15);
        EXPECT_FALSE(home.getChildFile(".local/share/Morlane").exists()) << "nothing was copied into the home folder";
    }
}
} // namespace
