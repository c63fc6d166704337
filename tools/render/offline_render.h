#pragma once

#include "midi_note_schedule.h"
#include "render_options.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

class MorlaneTemplateAudioProcessor;

namespace morlane
{
struct PlotColumns;

// Peak and RMS of a whole signal, every channel counted.
struct SignalLevels
{
    double peak = 0.0;
    double sumOfSquares = 0.0;
    juce::int64 values = 0;

    void add(const float* samples, int count);
    double rms() const;
    static juce::String decibelText(double gain);
};

// One run of the product's processor over an input file. `open` checks every
// file named by the options and loads the state, so that a bad input is
// reported before anything is written; `run` renders into temporary files and
// renames them over the output (and plot) only when everything succeeded.
class OfflineRender
{
public:
    explicit OfflineRender(const RenderOptions& options);
    ~OfflineRender();

    juce::Result open();

    // `progress` gets the fraction done, from the rendering thread; `cancel`
    // stops the render (nothing is written then).
    juce::Result run(const std::function<void(double)>& progress, const std::atomic<bool>& cancel);

    int getNumChannels() const { return numChannels; }
    // Output samples beyond full scale that an integer output had to clip.
    juce::int64 getClippedSamples() const { return clipped; }
    double getSampleRate() const { return sampleRate; }
    juce::int64 getLengthInSamples() const { return length; }
    const SignalLevels& inputLevels() const { return inLevels; }
    const SignalLevels& outputLevels() const { return outLevels; }
    // The notes of --midi (empty without it) and the sidechain's channels (0 without one).
    const MidiNoteSchedule& midiNotes() const { return notes; }
    int getSidechainChannels() const { return sidechainChannels; }
    // How often the processor restarted the pattern (notes in the MIDI mode, transients
    // in the audio mode).
    int getTriggers() const { return triggers; }

    // The number of samples the processor gets per block.
    static constexpr int kBlockSize = 512;

private:
    juce::Result openTriggerSources();
    juce::Result configure(MorlaneTemplateAudioProcessor& processor, int channels, int sidechain) const;
    struct Buffers;
    // Runs the processors over one block read into the buffers; returns the output's channels.
    juce::AudioBuffer<float> processBlock(juce::int64 first, int count, Buffers& buffers,
                                          MorlaneTemplateAudioProcessor* gainProcessor, PlotColumns* columns);
    juce::Result readBlock(juce::int64 first, int count, juce::AudioBuffer<float>& dry,
                           juce::AudioBuffer<float>& sidechain);
    juce::Result writePlot(const PlotColumns& columns, const juce::File& destination);
    juce::String settingsText() const;

    RenderOptions options;
    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader, sidechainReader;
    int sidechainChannels = 0;
    MidiNoteSchedule notes;
    int triggers = 0;
    std::unique_ptr<MorlaneTemplateAudioProcessor> processor;
    juce::MemoryBlock stateChunk;
    juce::String stateName;
    int numChannels = 0;
    double sampleRate = 0.0;
    juce::int64 length = 0;
    SignalLevels inLevels, outLevels;
    juce::int64 clipped = 0;
};

// Writes the built-in test signal as a stereo 48 kHz WAV (32-bit float unless
// the options ask for integer samples).
juce::Result writeTestSignal(const RenderOptions& options);

// Checks that a file is a readable preset of this product, so that a damaged or
// foreign one is reported rather than silently skipped.
juce::Result checkPreset(const juce::File& preset);

// Checks that a file holds a state chunk of this product.
juce::Result checkStateChunk(const juce::File& file, juce::MemoryBlock& chunk);
} // namespace morlane
