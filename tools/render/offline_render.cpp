/*
 * Runs an audio file through the processor in blocks, optionally with a sidechain, MIDI notes and
 * a plot, and also writes synthesised test signals. OfflineRender::open must succeed before run is
 * called: it fills the readers, sample rate, length and state, then builds and configures the
 * processor that run uses. For each block run reads the input, moves the play head, processes, and
 * hands the result to the writer, while levels and triggers add up in members. The plot is drawn
 * from those totals and from the columns gathered along the way. Problems travel back as
 * juce::Result texts, and the first failure ends the work.
 */
#include "offline_render.h"

#include "audio_input.h"
#include "drum_loop.h"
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
#include "wav_output.h"

#include <cmath>
#include <filesystem>

namespace morlane
{
namespace
{
// Read as a little-endian number, so the file begins with the bytes 56 43 32 21 in hexadecimal.
constexpr juce::uint32 kStateMagic = 0x21324356; // "VC2!"

juce::String quoted(const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Two paths that both exist are compared by what they lead to, so a link or another spelling of
// the same file is recognised. If either is absent there is nothing on disk to compare, and the
// names alone decide. The error_code overloads keep a file system failure from throwing.
bool sameFile(const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const std::filesystem::path pa(a.getFullPathName().toStdString()), pb(b.getFullPathName().toStdString());
    if (std::filesystem::exists(pa, error) && std::filesystem::exists(pb, error))
        return std::filesystem::equivalent(pa, pb, error);
    return a == b;
}

// `channels` channels of source into target from its channel `firstChannel`.
void copyChannels(juce::AudioBuffer<float>& target, int firstChannel, const juce::AudioBuffer<float>& source,
                  int channels, int count)
{
    for (int c = 0; c < channels; ++c)
        target.copyFrom(firstChannel + c, 0, source, c, 0, count);
}

// Takes the value in the parameter's own units and converts it to the 0 to 1 range that
// setValueNotifyingHost expects. An id the processor does not have is ignored without a message.
void setParameter(MorlaneTemplateAudioProcessor& processor, const juce::String& id, double value)
{
    if (auto* parameter = processor.parameters.getParameter(id))
        parameter->setValueNotifyingHost(parameter->convertTo0to1(static_cast<float>(value)));
}

} // namespace

// Adds to running totals, so a signal can arrive in blocks and channel after channel in whatever
// order. For example the samples 0.5 and -1.0 leave peak 1.0, sumOfSquares 1.25 and values 2, from
// which rms gives about 0.79.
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
    // Before a sample has been added the level is 0 instead of a division by zero.
    return values > 0 ? std::sqrt(sumOfSquares / static_cast<double>(values)) : 0.0;
}

juce::String SignalLevels::decibelText(double gain)
{
    // A gain of 1.0e-9 is -180 dB; at or below it the text says silence, since zero has no finite
    // decibel value. Above it a gain of 0.5 reads "-6.0 dBFS".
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

// Expects four bytes of magic number, four bytes of little-endian text length, then the XML text.
// The chunk is an output: it holds the file's bytes as soon as loading succeeds, even if a later
// check fails, so use it only after an ok result.
juce::Result checkStateChunk(const juce::File& file, juce::MemoryBlock& chunk)
{
    if (file.isDirectory())
        return juce::Result::fail("state file " + quoted(file) + " is a folder, not a state file");
    if (!file.existsAsFile())
        return juce::Result::fail("cannot read state file " + quoted(file) + ": no such file");
    if (!file.loadFileAsData(chunk))
        return juce::Result::fail("cannot read state file " + quoted(file));
    const auto size = chunk.getSize();
    // The size test has to come first, because the magic number and the length are read from the
    // first eight bytes. Exactly eight bytes would be a header without a document, so that is
    // refused too.
    if (size <= 8 || static_cast<juce::uint32>(juce::ByteOrder::littleEndianInt(chunk.getData())) != kStateMagic)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: not a " + kProductName + " state chunk");
    const auto length =
        static_cast<int>(juce::ByteOrder::littleEndianInt(static_cast<const char*>(chunk.getData()) + 4));
    if (length <= 0)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: empty document");
    // The length comes from the file and may claim more than is there, so it is cut to the bytes
    // after the header. A 100-byte file that claims 500 is parsed over 92 bytes.
    const auto available = std::min(static_cast<size_t>(length), size - 8);
    const auto document =
        StateDocument::parseDocumentText(static_cast<const char*>(chunk.getData()) + 8, static_cast<int>(available));
    if (document == nullptr)
        return juce::Result::fail("state file " + quoted(file) + " is damaged: not a well-formed XML document");
    // Well-formed XML is not enough: the root element's name tells this product's state from
    // another document wrapped in the same kind of chunk.
    if (!document->hasTagName(kManufacturer))
        return juce::Result::fail("state file " + quoted(file) + " is not a " + kProductName + " state");
    return juce::Result::ok();
}

OfflineRender::OfflineRender(const RenderOptions& renderOptions) : options(renderOptions)
{
    // Must happen before open, which hands this manager to openAudioInput for both the input and
    // the sidechain.
    formats.registerBasicFormats();
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// processor class and the header only declares its name.
OfflineRender::~OfflineRender() = default;

namespace
{
// A file the render reads, by the words that name it.
struct SourceFile
{
    juce::File file;
    const char* words;
};

// An output the tool may write: a file name (not a folder) with the right
// extension, none of the files it reads, in a writable folder, and new unless forced.
juce::Result checkOutputFile(const juce::File& file, const juce::String& what, const juce::String& extension,
                             const std::vector<SourceFile>& sources, bool force)
{
    if (file.isDirectory())
        return juce::Result::fail(what + " " + quoted(file) + " is a folder, not a file");
    if (!file.hasFileExtension(extension))
        return juce::Result::fail(what + " " + quoted(file) + " must end in " + extension);
    // An option that was not given is an empty File and is skipped. This check comes before the
    // one on force, so even a forced run cannot replace a file it is reading.
    for (const auto& source : sources)
        if (source.file != juce::File() && sameFile(file, source.file))
            return juce::Result::fail(what + " " + quoted(file) + " names the " + source.words +
                                      "; choose another name");
    const juce::File folder = file.getParentDirectory();
    if (!folder.isDirectory())
        return juce::Result::fail(what + " folder " + quoted(folder) + " does not exist");
    if (!folder.hasWriteAccess())
        return juce::Result::fail(what + " folder " + quoted(folder) + " is not writable");
    // A link whose target is gone does not count as existing, so links are asked about separately;
    // otherwise such a name would pass as new.
    if (!force && (file.exists() || file.isSymbolicLink()))
        return juce::Result::fail(what + " " + quoted(file) + " exists; add --force to replace it");
    return juce::Result::ok();
}
} // namespace

// The order matters: the input's sample rate and length are needed to check the sidechain and to
// place the MIDI notes, and the number of sidechain channels decides which buses the processor is
// built with. Nothing is written here, so a failure leaves the folders as they were.
juce::Result OfflineRender::open()
{
    const juce::File& input = options.input;
    if (auto result = openAudioInput(formats, input, "input", reader); result.failed())
        return result;
    numChannels = static_cast<int>(reader->numChannels);
    sampleRate = reader->sampleRate;
    length = reader->lengthInSamples;
    if (auto result = openTriggerSources(); result.failed())
        return result;

    const std::vector<SourceFile> sources = {
        {input, "input file"}, {options.sidechain, "sidechain file"}, {options.midi, "MIDI file"}};
    if (auto result = checkOutputFile(options.output, "output", ".wav", sources, options.force); result.failed())
        return result;
    if (options.plot != juce::File())
    {
        if (auto result = checkOutputFile(options.plot, "plot", ".png", sources, options.force); result.failed())
            return result;
        // The extensions differ, but two existing names can still lead to one file through a link,
        // so the plot is compared with the output as well.
        if (sameFile(options.plot, options.output))
            return juce::Result::fail("plot " + quoted(options.plot) + " names the output file; choose another name");
    }

    // A preset takes precedence: when both are named, the state file is neither read nor checked.
    if (options.preset != juce::File())
    {
        if (auto result = checkPreset(options.preset); result.failed())
            return result;
        stateName = "preset " + options.preset.getFileNameWithoutExtension();
    }
    else if (options.state != juce::File())
    {
        // The checked bytes stay in the member, so that configure can apply the same chunk to each
        // processor it sets up without reading the file again.
        if (auto result = checkStateChunk(options.state, stateChunk); result.failed())
            return result;
        stateName = "state " + options.state.getFileName();
    }
    else
    {
        stateName = "default settings";
    }

    // The sidechain bus only where there is a sidechain: without one the processor is the
    // one every render had before.
    processor = std::make_unique<MorlaneTemplateAudioProcessor>(
        sidechainChannels > 0 ? MorlaneTemplateAudioProcessor::Buses::withSidechain
                              : MorlaneTemplateAudioProcessor::Buses::main);
    return configure(*processor, numChannels, sidechainChannels);
}

// Relies on sampleRate and length being set from the input already. Without a sidechain the reader
// stays null and sidechainChannels stays 0, and the rest of the class tests for exactly that.
juce::Result OfflineRender::openTriggerSources()
{
    if (options.sidechain != juce::File())
    {
        if (auto result = openAudioInput(formats, options.sidechain, "sidechain", sidechainReader); result.failed())
            return result;
        // Not resampled: the triggers fall on the sidechain's own samples, and a
        // converter's delay would move every one of them.
        if (sidechainReader->sampleRate != sampleRate)
            return juce::Result::fail("sidechain " + quoted(options.sidechain) + " is at " +
                                      juce::String(sidechainReader->sampleRate) + " Hz, the input at " +
                                      juce::String(sampleRate) + " Hz; give a sidechain at the input's sample rate");
        sidechainChannels = static_cast<int>(sidechainReader->numChannels);
    }
    if (options.midi != juce::File())
        return notes.load(options.midi, sampleRate, options.bpm, length);
    return juce::Result::ok();
}

// Used for the main processor and for the plot's gain processor, so that both get the same
// settings and differ only in their channels. The steps build on each other: layout, then preset
// or state, then single overrides, then preparation with the final values.
juce::Result OfflineRender::configure(MorlaneTemplateAudioProcessor& target, int channels, int sidechain) const
{
    // One channel becomes mono and every other count becomes stereo.
    const auto setOf = [](int count)
    { return count == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    const auto set = setOf(channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    // A processor built with only the main input has no second bus to describe. One that has the
    // bus gets it switched off when there are no sidechain channels.
    if (target.getBusCount(true) > 1)
        layout.inputBuses.add(sidechain > 0 ? setOf(sidechain) : juce::AudioChannelSet::disabled());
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
        // The callback holds a reference to the local alert, so it is removed before that string
        // goes out of scope.
        target.presetManager.onIncompatiblePreset = nullptr;
        if (alert.isNotEmpty())
            return juce::Result::fail(alert);
    }
    else if (!stateChunk.isEmpty())
    {
        target.setStateInformation(stateChunk.getData(), static_cast<int>(stateChunk.getSize()));
    }

    // Overrides come after the preset or state, which would otherwise replace them. Each is tested
    // for being given and not for its value, so an explicit 0 still takes effect.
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
    if (options.triggerMode)
        setParameter(target, kParameter_TriggerMode, *options.triggerMode);
    if (options.threshold)
        setParameter(target, kParameter_TriggerThreshold, *options.threshold);
    if (options.holdoff)
        setParameter(target, kParameter_TriggerHoldoff, *options.holdoff);
    if (options.oneShot)
        setParameter(target, kParameter_OneShot, *options.oneShot);

    target.setNonRealtime(true);
    target.setRateAndBufferSizeDetails(sampleRate, kBlockSize);
    // Comes last, so the processor prepares with its layout, parameters, rate and block size
    // settled. Blocks may be shorter than kBlockSize afterwards but not longer, and run keeps to
    // that.
    target.prepareToPlay(sampleRate, kBlockSize);
    return juce::Result::ok();
}

// Reads the values back from the processor and not from the options, so the text shows what holds
// after preset, state and overrides together. It needs the processor that open creates.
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
    // Trimming in two passes keeps the zeros of whole numbers: "120.00" becomes "120." and then
    // "120", while "92.50" becomes "92.5".
    parts.add(juce::String(options.bpm, 2).trimCharactersAtEnd("0").trimCharactersAtEnd(".") + " BPM");
    parts.add(text(kParameter_SequencerSwing, "swing "));
    parts.add(text(kParameter_EnvelopeShape, "shape "));
    parts.add(text(kParameter_EnvelopeLag, "lag "));
    parts.add(text(kParameter_EnvelopeDepth, "depth "));
    // A raw value below 0.5 is the first trigger mode, in which threshold, hold-off and one shot
    // are left out of the text.
    if (processor->parameters.getRawParameterValue(kParameter_TriggerMode)->load() >= 0.5f)
    {
        parts.add(text(kParameter_TriggerMode, "trigger "));
        parts.add(text(kParameter_TriggerThreshold, "threshold "));
        parts.add(text(kParameter_TriggerHoldoff, "hold-off "));
        if (processor->parameters.getRawParameterValue(kParameter_OneShot)->load() >= 0.5f)
            parts.add("one shot");
    }
    if (options.startPpq != 0.0)
        parts.add("from quarter note " + juce::String(options.startPpq));
    return parts.joinIntoString("  \xc2\xb7  ");
}

// The processors' buffers hold the main channels, then the sidechain's.
struct OfflineRender::Buffers
{
    // Allocated once per run at the full block size; processBlock puts shorter views over this
    // memory. A stereo input with a mono sidechain needs three wet channels and two gain channels:
    // the constant signal and one to listen to. The sidechain buffer keeps one channel even when
    // there is no sidechain.
    Buffers(int channels, int sideChannels, int triggerChannels)
        : dry(channels, kBlockSize), sidechain(std::max(sideChannels, 1), kBlockSize),
          wet(channels + sideChannels, kBlockSize), gain(1 + triggerChannels, kBlockSize)
    {
    }

    juce::AudioBuffer<float> dry, sidechain, wet, gain;
    juce::MidiBuffer midi, gainMidi;
};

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
    // instance with the same settings, transport and notes renders it for the plot,
    // its sidechain fed what the first one's triggers listen to (the sidechain, else
    // the input) so that both restart at the same samples.
    const bool plotting = options.plot != juce::File();
    const int triggerChannels = sidechainChannels > 0 ? sidechainChannels : numChannels;
    std::unique_ptr<MorlaneTemplateAudioProcessor> gainProcessor;
    std::unique_ptr<PlotColumns> columns;
    if (plotting)
    {
        gainProcessor =
            std::make_unique<MorlaneTemplateAudioProcessor>(MorlaneTemplateAudioProcessor::Buses::withSidechain);
        if (auto result = configure(*gainProcessor, 1, triggerChannels); result.failed())
            return result;
        columns = std::make_unique<PlotColumns>(PlotColumns::kDefaultColumns, length);
    }

    OfflinePlayHead playHead(sampleRate, options.bpm, options.startPpq);
    // Both processors ask the same play head, so one moveTo per block gives them an identical
    // position.
    processor->setPlayHead(&playHead);
    if (gainProcessor != nullptr)
        gainProcessor->setPlayHead(&playHead);

    Buffers buffers(numChannels, sidechainChannels, triggerChannels);
    // processBlock only adds to these, so they are cleared before the first block.
    inLevels = {};
    outLevels = {};
    triggers = 0;

    for (juce::int64 done = 0; done < length;)
    {
        // Checked once per block, so a cancel takes effect after at most 512 samples of work.
        if (cancel.load())
            return juce::Result::fail("interrupted; nothing written");

        // The last block takes what is left: 1200 samples go through as 512, 512 and 176.
        const int count = static_cast<int>(std::min<juce::int64>(kBlockSize, length - done));
        if (auto result = readBlock(done, count, buffers.dry, buffers.sidechain); result.failed())
            return result;
        // The position has to be set before processBlock, during which the processors may ask for
        // it.
        playHead.moveTo(done);
        const auto out = processBlock(done, count, buffers, gainProcessor.get(), columns.get());
        if (auto result = output.write(out, count); result.failed())
            return result;

        // The fraction is computed after the step forward, so the last call reports exactly 1. A
        // length of 0 never enters the loop and so never divides by it.
        done += count;
        if (progress)
            progress(static_cast<double>(done) / static_cast<double>(length));
    }

    processor->releaseResources();
    processor->setPlayHead(nullptr);
    if (gainProcessor != nullptr)
        gainProcessor->setPlayHead(nullptr);

    // The plot is drawn into its temporary file before the audio is moved into place, so a failure
    // in drawing or encoding leaves an existing output untouched.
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

// Returns a view of the main channels inside buffers.wet, not a copy. The caller must write it out
// before the next block overwrites that memory, and must keep the buffers alive while using it.
juce::AudioBuffer<float> OfflineRender::processBlock(juce::int64 first, int count, Buffers& buffers,
                                                     MorlaneTemplateAudioProcessor* gainProcessor, PlotColumns* columns)
{
    juce::AudioBuffer<float> block(buffers.wet.getArrayOfWritePointers(), buffers.wet.getNumChannels(), count);
    copyChannels(block, 0, buffers.dry, numChannels, count);
    copyChannels(block, numChannels, buffers.sidechain, sidechainChannels, count);
    notes.fillBlock(first, count, buffers.midi);
    // Copied before the first processor runs, because processBlock takes the MIDI buffer by
    // reference and may change it, while the gain processor needs the same notes.
    buffers.gainMidi = buffers.midi;
    processor->processBlock(block, buffers.midi);
    const auto& report = processor->lastBlockReport();
    triggers += report.triggers;

    if (gainProcessor != nullptr)
    {
        juce::AudioBuffer<float> unit(buffers.gain.getArrayOfWritePointers(), buffers.gain.getNumChannels(), count);
        // Refilled for every block, since processing works in place and leaves the gain of the
        // previous block in this channel.
        juce::FloatVectorOperations::fill(unit.getWritePointer(0), 1.0f, count);
        const int triggerChannels = buffers.gain.getNumChannels() - 1;
        copyChannels(unit, 1, sidechainChannels > 0 ? buffers.sidechain : buffers.dry, triggerChannels, count);
        gainProcessor->processBlock(unit, buffers.gainMidi);
    }

    // The view stops at numChannels, so the sidechain channels behind the main ones reach neither
    // the levels nor the file.
    juce::AudioBuffer<float> out(block.getArrayOfWritePointers(), numChannels, count);
    for (int c = 0; c < numChannels; ++c)
    {
        // The dry buffer was only copied from, so it still holds the unprocessed input for the
        // levels and the plot.
        inLevels.add(buffers.dry.getReadPointer(c), count);
        outLevels.add(out.getReadPointer(c), count);
    }
    if (columns != nullptr)
    {
        columns->add(first, count, buffers.dry, out, buffers.gain.getReadPointer(0));
        // lastTriggerAt counts from the start of the block: 100 in the block starting at 1024
        // marks sample 1124. A block adds at most one mark to the plot, while the total above
        // counts every trigger in it.
        if (report.triggers > 0)
            columns->triggers.push_back(first + report.lastTriggerAt);
    }
    return out;
}

// Reads both sources from the same absolute position, which works because open has made sure that
// their sample rates are equal.
juce::Result OfflineRender::readBlock(juce::int64 first, int count, juce::AudioBuffer<float>& dry,
                                      juce::AudioBuffer<float>& sidechain)
{
    if (!reader->read(&dry, 0, count, first, true, true))
        return juce::Result::fail("cannot read input " + quoted(options.input) + " at sample " + juce::String(first));
    // Past its end the reader gives silence.
    if (sidechainReader != nullptr && !sidechainReader->read(&sidechain, 0, count, first, true, true))
        return juce::Result::fail("cannot read sidechain " + quoted(options.sidechain) + " at sample " +
                                  juce::String(first));
    return juce::Result::ok();
}

// The destination is the temporary file, but messages name the plot the user asked for. Must
// follow the last block, as the levels and columns are complete only then.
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
    // The parameter is a percentage and the plot wants a fraction: 50 becomes 0.5, the even
    // division of a pair of steps.
    info.swing = raw(kParameter_SequencerSwing) * 0.01;
    // The parameter counts patterns from 1 and the array from 0, so 3 reads entry 2. The limits
    // keep the index inside the array.
    const int pattern = juce::jlimit(0, kNumPatterns - 1, static_cast<int>(raw(kParameter_PatternNumber) - 1.0f));
    info.patternLength =
        juce::jlimit(1, kMaxSteps, static_cast<int>(processor->sequencerData.patternLength[pattern].load()));
    info.inputLevels = inLevels;
    info.outputLevels = outLevels;
    info.triggered = raw(kParameter_TriggerMode) >= 0.5f;
    info.oneShot = raw(kParameter_OneShot) >= 0.5f;

    const juce::Image image = drawRenderPlot(columns, info);
    juce::FileOutputStream stream(destination);
    if (stream.failedToOpen())
        return juce::Result::fail("cannot write plot " + quoted(options.plot) + ": " +
                                  stream.getStatus().getErrorMessage());
    juce::PNGImageFormat png;
    // The stream is asked as well as the encoder, so that a write error such as a full disk is
    // reported too.
    if (!png.writeImageToStream(image, stream) || !stream.getStatus().wasOk())
        return juce::Result::fail("cannot write plot " + quoted(options.plot));
    stream.flush();
    return juce::Result::ok();
}

// Needs no OfflineRender and no processor. The list of sources is empty because nothing is read,
// so only the general rules for an output name apply.
juce::Result writeTestSignal(const RenderOptions& options)
{
    const juce::File& file = options.output;
    const juce::String what = options.makeDrumLoop ? "drum loop" : "test signal";
    if (auto result = checkOutputFile(file, what, ".wav", {}, options.force); result.failed())
        return result;
    OutputFile::removeLeftovers(file.getParentDirectory());

    constexpr double rate = 48000.0;
    // Rounded to the nearest sample, so 1.5 seconds give 72000 samples and a product just below a
    // whole number does not lose one.
    const auto length = static_cast<juce::int64>(std::llround(options.testSignalSeconds * rate));
    const TestSignal signal(rate, length);
    const std::unique_ptr<DrumLoop> drums = options.makeDrumLoop ? std::make_unique<DrumLoop>(rate) : nullptr;

    WavOutput output(file, options.force, rate, 2, options.bits);
    if (auto result = output.open(); result.failed())
        return result;
    juce::AudioBuffer<float> block(2, 4096);
    for (juce::int64 done = 0; done < length;)
    {
        const int count = static_cast<int>(std::min<juce::int64>(block.getNumSamples(), length - done));
        // Both generators are given the absolute position of the block, and the last block may be
        // shorter than the buffer.
        if (drums != nullptr)
            drums->render(block.getWritePointer(0), block.getWritePointer(1), done, count);
        else
            signal.render(block.getWritePointer(0), block.getWritePointer(1), done, count);
        if (auto result = output.write(block, count); result.failed())
            return result;
        done += count;
    }
    return output.finish();
}
} // namespace morlane
