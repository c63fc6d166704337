#include "offline_render.h"

#include "engine/identity.h"
#include "engine/parameter_table.h"
#include "engine/state_document.h"
#include "offline_play_head.h"
#include "plot_renderer.h"
#include "plugin/shell/processor.h"
#include "state/preset_manager.h"
#include "state/preset_reading.h"
#include "test_signal.h"
#include "ui/incompatible_preset_alert.h"
#include "wav_encoding.h"
#include "wav_output.h"

#include <cmath>
#include <filesystem>

namespace morlane
{
namespace
{
constexpr juce::uint32 kStateMagic = 0x21324356; // "VC2!"

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

bool sameFile(const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pa(a.getFullPathName().toStdString()), pb(b.getFullPathName().toStdString());
    if (std::filesystem::exists(pa, error) && std::filesystem::exists(pb, error))
        return std::filesystem::equivalent(pa, pb, error);
    return a == b;
}

void setParameter(MorlaneTemplateAudioProcessor& processor, const juce::String& id, double value)
{
    if (auto* parameter = processor.parameters.getParameter(id))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(value)));
}

} // namespace

void SignalLevels::add(const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double v = samples[i];
        peak = std::max(peak, std::abs(v));
        sumOfSquares += v * v;
    }
    values += count;
}

double SignalLevels::rms() const
{
    return values > 0 ? std::sqrt(sumOfSquares / static_cast<double>(values)) : 0.0;
}

juce::String SignalLevels::decibelText(double gain)
{
    if (gain <= 1.0e-9)
        return "-inf dBFS";
    return juce::String(juce::Decibels::gainToDecibels(gain, -200.0), 1) + " dBFS";
}

juce::Result checkPreset(const juce::File& preset)
{
    // Read as the plug-in's preset strip reads presets, and worded as it words what is wrong.
    const auto problem = PresetReading::read(preset).problem;
    if (problem != PresetProblem::none)
        return juce::Result::fail(PresetReading::describe(problem, quoted(preset)));
    return juce::Result::ok();
}

juce::Result checkStateChunk(const juce::File& file, juce::MemoryBlock& chunk)
{
    if (file.isDirectory())
        return juce::Result::fail("state file " + quoted(file) + " is a folder, not a state file");
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read state file " + quoted(file) + ": no such file");
    if (!file.loadFileAsData(chunk))
        return juce::Result::fail("cannot read state file " + quoted(file));
    const auto size = chunk.getSize();
    if (size <= 8 || static_cast<juce::uint32>(juce::ByteOrder::littleEndianInt(chunk.getData())) != kStateMagic)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: not a " + kProductName + " state chunk");
    const auto length =
        static_cast<int>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(chunk.getData()) + 4));
    if (length <= 0)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: empty document");
    const auto available = std::min(static_cast<size_t>(length), size - 8);
    const auto document =
        StateDocument::parseDocumentText(static_cast<const char*>(chunk.getData()) + 8, static_cast<int>(available));
    if (document == nullptr)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: not a well-formed XML document");
    if (!document->hasTagName(kManufacturer))
        return juce::Result::fail("state file " + quoted(file) + " is not a " + kProductName + " state");
    return juce::Result::ok();
}

OfflineRender::OfflineRender(const RenderOptions& renderOptions) : options(renderOptions)
{
    formats.registerBasicFormats();
}

OfflineRender::~OfflineRender() = default;

namespace
{
// An output the tool may write: a file name (not a folder) with the right
// extension, not the input, in a writable folder, and new unless forced.
juce::Result checkOutputFile(const juce::File& file, const juce::String& what, const juce::String& extension,
                             const juce::File& input, bool force)
{
    if (file.isDirectory())
        return juce::Result::fail(what + " " + quoted(file) + " is a folder, not a file");
    if (!file.hasFileExtension(extension))
        return juce::Result::fail(what + " " + quoted(file) + " must end in " + extension);
    if (input != juce::File() && sameFile(file, input))
        return juce::Result::fail(what + " " + quoted(file) + " names the input file; choose another name");
    const juce::File folder = file.getParentDirectory();
    if (!folder.isDirectory())
        return juce::Result::fail(what + " folder " + quoted(folder) + " does not exist");
    if (!folder.hasWriteAccess())
        return juce::Result::fail(what + " folder " + quoted(folder) + " is not writable");
    if (!force && (file.exists() || file.isSymbolicLink()))
        return juce::Result::fail(what + " " + quoted(file) + " exists; add --force to replace it");
    return juce::Result::ok();
}
} // namespace

juce::Result OfflineRender::open()
{
    const juce::File& input = options.input;
    if (input.isDirectory())
        return juce::Result::fail("input " + quoted(input) + " is a folder, not an audio file");
    if (!input.existsAsFile())
        return juce::Result::fail("cannot read input " + quoted(input) + ": no such file");
    {
        juce::FileInputStream probe(input);
        if (probe.failedToOpen())
            return juce::Result::fail("cannot read input " + quoted(input) + ": " +
                                      probe.getStatus().getErrorMessage());
    }

    if (auto result = checkOutputFile(options.output, "output", ".wav", input, options.force); result.failed())
        return result;
    if (options.plot != juce::File())
    {
        if (auto result = checkOutputFile(options.plot, "plot", ".png", input, options.force); result.failed())
            return result;
        if (sameFile(options.plot, options.output))
            return juce::Result::fail("plot " + quoted(options.plot) + " names the output file; choose another name");
    }

    reader.reset(formats.createReaderFor(input));
    if (reader == nullptr)
    {
        // A WAV file says how its samples are stored; name what cannot be read.
        if (const auto encoding = WavEncoding::read(input); encoding.has_value() && !encoding->isReadable())
            return juce::Result::fail("input " + quoted(input) + ": unsupported WAV encoding: " + encoding->describe() +
                                      " (WAV input may be 8-, 16-, 24- or 32-bit integer PCM or 32-bit float)");
        return juce::Result::fail("input " + quoted(input) + " is not an audio file this tool reads (" +
                                  formats.getWildcardForAllFormats() + ")");
    }
    numChannels = static_cast<int>(reader->numChannels);
    sampleRate = reader->sampleRate;
    length = reader->lengthInSamples;
    if (numChannels != 1 && numChannels != 2)
        return juce::Result::fail("input " + quoted(input) + " has " + juce::String(numChannels) +
                                  " channels; only mono and stereo files are supported");
    if (!(sampleRate >= 8000.0 && sampleRate <= 384000.0))
        return juce::Result::fail("input " + quoted(input) + " has an unsupported sample rate (" +
                                  juce::String(sampleRate) + " Hz)");
    if (length <= 0)
        return juce::Result::fail("input " + quoted(input) + " holds no audio");

    if (options.preset != juce::File())
    {
        if (auto result = checkPreset(options.preset); result.failed())
            return result;
        stateName = "preset " + options.preset.getFileNameWithoutExtension();
    }
    else if (options.state != juce::File())
    {
        if (auto result = checkStateChunk(options.state, stateChunk); result.failed())
            return result;
        stateName = "state " + options.state.getFileName();
    }
    else
    {
        stateName = "default settings";
    }

    processor = std::make_unique<MorlaneTemplateAudioProcessor>();
    return configure(*processor, numChannels);
}

juce::Result OfflineRender::configure(MorlaneTemplateAudioProcessor& target, int channels) const
{
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    if (!target.setBusesLayout(layout))
        return juce::Result::fail("the processor refuses a " + set.getDescription() + " layout");

    if (options.preset != juce::File())
    {
        // As the plug-in's preset strip loads it; the checks above make the
        // incompatible-preset alert unreachable, but it is caught all the same.
        juce::String alert;
        target.presetManager.onIncompatiblePreset = [&alert](const juce::String& name)
        { alert = incompatiblePresetAlertOptions(name).getMessage(); };
        target.presetManager.loadPreset(options.preset);
        target.presetManager.onIncompatiblePreset = nullptr;
        if (alert.isNotEmpty())
            return juce::Result::fail(alert);
    }
    else if (!stateChunk.isEmpty())
    {
        target.setStateInformation(stateChunk.getData(), static_cast<int>(stateChunk.getSize()));
    }

    if (options.pattern)
        setParameter(target, kParameter_PatternNumber, *options.pattern);
    if (options.rateNumerator)
        setParameter(target, kParameter_SequencerRateN, *options.rateNumerator);
    if (options.rateDenominator)
        setParameter(target, kParameter_SequencerRateD, *options.rateDenominator);
    if (options.swing)
        setParameter(target, kParameter_SequencerSwing, *options.swing);
    if (options.shape)
        setParameter(target, kParameter_EnvelopeShape, *options.shape);
    if (options.lag)
        setParameter(target, kParameter_EnvelopeLag, *options.lag);
    if (options.depth)
        setParameter(target, kParameter_EnvelopeDepth, *options.depth);

    target.setNonRealtime(true);
    target.setRateAndBufferSizeDetails(sampleRate, kBlockSize);
    target.prepareToPlay(sampleRate, kBlockSize);
    return juce::Result::ok();
}

juce::String OfflineRender::settingsText() const
{
    juce::StringArray parts;
    parts.add(stateName);
    const auto text = [this](const juce::String& id, const juce::String& prefix)
    {
        auto* parameter = processor->parameters.getParameter(id);
        return prefix + parameter->getText(parameter->getValue(), 32);
    };
    parts.add(text(kParameter_PatternNumber, "pattern "));
    parts.add("rate " + text(kParameter_SequencerRateN, "") + "/" + text(kParameter_SequencerRateD, ""));
    parts.add(juce::String(options.bpm, 2).trimCharactersAtEnd("0").trimCharactersAtEnd(".") + " BPM");
    parts.add(text(kParameter_SequencerSwing, "swing "));
    parts.add(text(kParameter_EnvelopeShape, "shape "));
    parts.add(text(kParameter_EnvelopeLag, "lag "));
    parts.add(text(kParameter_EnvelopeDepth, "depth "));
    if (options.startPpq != 0.0)
        parts.add("from quarter note " + juce::String(options.startPpq));
    return parts.joinIntoString("  \xc2\xb7  ");
}

juce::Result OfflineRender::run(const std::function<void(double)>& progress, const std::atomic<bool>& cancel)
{
    jassert(processor != nullptr);
    // What an earlier run that was killed left in the folders written to.
    OutputFile::removeLeftovers(options.output.getParentDirectory());
    if (options.plot != juce::File())
        OutputFile::removeLeftovers(options.plot.getParentDirectory());

    WavOutput output(options.output, options.force, sampleRate, numChannels, options.bits);
    if (auto result = output.open(); result.failed())
        return result;

    // The applied gain is the processor's answer to a constant 1.0: a second
    // instance with the same settings and transport renders it for the plot.
    const bool plotting = options.plot != juce::File();
    std::unique_ptr<MorlaneTemplateAudioProcessor> gainProcessor;
    std::unique_ptr<PlotColumns> columns;
    if (plotting)
    {
        gainProcessor = std::make_unique<MorlaneTemplateAudioProcessor>();
        if (auto result = configure(*gainProcessor, 1); result.failed())
            return result;
        columns = std::make_unique<PlotColumns>(PlotColumns::kDefaultColumns, length);
    }

    OfflinePlayHead playHead(sampleRate, options.bpm, options.startPpq);
    processor->setPlayHead(&playHead);
    if (gainProcessor != nullptr)
        gainProcessor->setPlayHead(&playHead);

    juce::AudioBuffer<float> dry(numChannels, kBlockSize), wet(numChannels, kBlockSize), gain(1, kBlockSize);
    juce::MidiBuffer midi;
    inLevels = {};
    outLevels = {};

    for (juce::int64 done = 0; done < length;)
    {
        if (cancel.load())
            return juce::Result::fail("interrupted; nothing written");

        const int count = static_cast<int>(std::min<juce::int64>(kBlockSize, length - done));
        if (!reader->read(&dry, 0, count, done, true, true))
            return juce::Result::fail("cannot read input " + quoted(options.input) + " at sample " +
                                      juce::String(done));

        juce::AudioBuffer<float> block(wet.getArrayOfWritePointers(), numChannels, count);
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom(c, 0, dry, c, 0, count);
        playHead.moveTo(done);
        processor->processBlock(block, midi);

        if (gainProcessor != nullptr)
        {
            juce::AudioBuffer<float> unit(gain.getArrayOfWritePointers(), 1, count);
            juce::FloatVectorOperations::fill(unit.getWritePointer(0), 1.0f, count);
            gainProcessor->processBlock(unit, midi);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            inLevels.add(dry.getReadPointer(c), count);
            outLevels.add(block.getReadPointer(c), count);
        }
        if (columns != nullptr)
            columns->add(done, count, dry, block, gain.getReadPointer(0));

        if (auto result = output.write(block, count); result.failed())
            return result;

        done += count;
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(length));
    }

    processor->releaseResources();
    processor->setPlayHead(nullptr);
    if (gainProcessor != nullptr)
        gainProcessor->setPlayHead(nullptr);

    std::unique_ptr<OutputFile> plotFile;
    if (plotting)
    {
        plotFile = std::make_unique<OutputFile>(options.plot, options.force);
        if (auto result = writePlot(*columns, plotFile->getTemporaryFile()); result.failed())
            return result;
    }

    clipped = output.clippedSamples();
    if (auto result = output.finish(); result.failed())
        return result;
    if (plotFile != nullptr)
        if (auto result = plotFile->commit(); result.failed())
            return result;
    return juce::Result::ok();
}

juce::Result OfflineRender::writePlot(const PlotColumns& columns, const juce::File& destination)
{
    PlotInfo info;
    info.title = options.input.getFileName() + "  \xe2\x86\x92  " + options.output.getFileName();
    info.settings = settingsText();
    info.sampleRate = sampleRate;
    info.lengthInSamples = length;
    info.numChannels = numChannels;
    info.bpm = options.bpm;
    info.startPpq = options.startPpq;
    const auto raw = [this](const juce::String& id) { return processor->parameters.getRawParameterValue(id)->load(); };
    info.rateNumerator = static_cast<int>(raw(kParameter_SequencerRateN));
    info.rateDenominator = static_cast<int>(raw(kParameter_SequencerRateD));
    info.swing = raw(kParameter_SequencerSwing) * 0.01;
    const int pattern = juce::jlimit(0, kNumPatterns - 1, static_cast<int>(raw(kParameter_PatternNumber) - 1.0f));
    info.patternLength =
        juce::jlimit(1, kMaxSteps, static_cast<int>(processor->sequencerData.patternLength[pattern].load()));
    info.inputLevels = inLevels;
    info.outputLevels = outLevels;

    const juce::Image image = drawRenderPlot(columns, info);
    juce::FileOutputStream stream(destination);
    if (stream.failedToOpen())
        return juce::Result::fail("cannot write plot " + quoted(options.plot) + ": " +
                                  stream.getStatus().getErrorMessage());
    juce::PNGImageFormat png;
    if (!png.writeImageToStream(image, stream) || !stream.getStatus().wasOk())
        return juce::Result::fail("cannot write plot " + quoted(options.plot));
    stream.flush();
    return juce::Result::ok();
}

juce::Result writeTestSignal(const RenderOptions& options)
{
    const juce::File& file = options.output;
    if (auto result = checkOutputFile(file, "test signal", ".wav", {}, options.force); result.failed())
        return result;
    OutputFile::removeLeftovers(file.getParentDirectory());

    constexpr double rate = 48000.0;
    const auto length = static_cast<juce::int64>(std::llround(options.testSignalSeconds * rate));
    const TestSignal signal(rate, length);

    WavOutput output(file, options.force, rate, 2, options.bits);
    if (auto result = output.open(); result.failed())
        return result;
    juce::AudioBuffer<float> block(2, 4096);
    for (juce::int64 done = 0; done < length;)
    {
        const int count = static_cast<int>(std::min<juce::int64>(block.getNumSamples(), length - done));
        signal.render(block.getWritePointer(0), block.getWritePointer(1), done, count);
        if (auto result = output.write(block, count); result.failed())
            return result;
        done += count;
    }
    return output.finish();
}
} // namespace morlane
