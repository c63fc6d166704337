// pulsane-render: the product's processor over an audio file, offline.

#include "offline_render.h"
#include "plugin/shell/processor.h"
#include "progress_bar.h"
#include "render_options.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

namespace
{
// Shared between the signal handler and the render loop. It sits at namespace scope because a
// handler registered with std::signal receives nothing but the signal number.
std::atomic<bool> interrupted{false};

// Storing the flag is all that is done here, since very little is allowed inside a signal handler.
// The render loop polls the flag before each block and returns through its ordinary failure path.
void onSignal(int)
{
    interrupted.store(true);
}

// Ends the command with the message on standard error (the framework's console
// application prints it and returns the status from main).
[[noreturn]] void fail(const juce::String& message, int status)
{
    juce::ConsoleApplication::fail("pulsane-render: " + message, status);
    std::abort(); // not reached: fail() throws
}

juce::String secondsText(juce::int64 samples, double rate)
{
    return juce::String(static_cast<double>(samples) / rate, 2) + " s";
}

// What the notes and the sidechain did, where there were any.
void printTriggerSummary(const morlane::OfflineRender& render, const morlane::RenderOptions& options)
{
    const auto& notes = render.midiNotes();
    if (options.midi != juce::File())
    {
        std::cout << "MIDI:   " << options.midi.getFullPathName() << " (" << notes.getNoteOns()
                  << (notes.getNoteOns() == 1 ? " note, " : " notes, ")
                  << (notes.usesOwnTempoMap() ? "timed by the file" : "timed at the render's tempo");
        if (notes.getNoteOnsAfterEnd() > 0)
            std::cout << "; " << notes.getNoteOnsAfterEnd() << " after the input's end left out";
        std::cout << ")\n";
    }
    if (options.sidechain != juce::File())
        std::cout << "Sidechain: " << options.sidechain.getFullPathName() << " ("
                  << (render.getSidechainChannels() == 1 ? "mono" : "stereo") << ")\n";
    if (render.getTriggers() > 0)
        std::cout << "Triggers: the pattern restarted " << render.getTriggers() << " times\n";
    if (notes.getNoteOnsPastCapacity() > 0)
        std::cout << "Note: " << notes.getNoteOnsPastCapacity() << " notes fell in blocks of "
                  << morlane::OfflineRender::kBlockSize << " samples that held more than "
                  << MorlaneTemplateAudioProcessor::kMaxMidiEventsPerBlock
                  << " notes, as many as the plug-in takes in one block, and were left out.\n";
}

// Renders what the command line asks for; a mistake or a failure ends it through fail().
void renderCommand(const juce::ArgumentList& arguments)
{
    const auto parsed = morlane::parseRenderCommandLine(arguments, juce::File::getCurrentWorkingDirectory());
    switch (parsed.kind)
    {
    case morlane::ParsedCommandLine::Kind::help:
        std::cout << morlane::renderHelpText();
        return;
    case morlane::ParsedCommandLine::Kind::version:
        std::cout << morlane::renderVersionText();
        return;
    case morlane::ParsedCommandLine::Kind::error:
        fail(parsed.error, 2);
    case morlane::ParsedCommandLine::Kind::run:
        break;
    }

    const auto& options = parsed.options;
    juce::ScopedJuceInitialiser_GUI framework;

    if (options.makeTestSignal || options.makeDrumLoop)
    {
        if (auto result = morlane::writeTestSignal(options); result.failed())
            fail(result.getErrorMessage(), 1);
        if (!options.quiet)
            std::cout << (options.makeDrumLoop ? "Drum loop: " : "Test signal: ") << options.output.getFullPathName()
                      << "\n";
        return;
    }

    morlane::OfflineRender render(options);
    if (auto result = render.open(); result.failed())
        fail(result.getErrorMessage(), 1);

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    morlane::ProgressBar bar(!options.quiet && morlane::ProgressBar::standardErrorIsTerminal());
    const auto result = render.run([&bar](double fraction) { bar.update(fraction); }, interrupted);
    if (result.failed())
    {
        bar.finish();
        fail(result.getErrorMessage(), 1);
    }
    bar.finish();

    if (!options.quiet)
    {
        using morlane::SignalLevels;
        const auto& in = render.inputLevels();
        const auto& out = render.outputLevels();
        std::cout << "Output: " << options.output.getFullPathName() << " ("
                  << (render.getNumChannels() == 1 ? "mono" : "stereo") << ", " << render.getSampleRate() << " Hz, "
                  << secondsText(render.getLengthInSamples(), render.getSampleRate()) << ")\n";
        if (options.plot != juce::File())
            std::cout << "Plot:   " << options.plot.getFullPathName() << "\n";
        std::cout << "Input level:  peak " << SignalLevels::decibelText(in.peak) << ", RMS "
                  << SignalLevels::decibelText(in.rms()) << "\n";
        std::cout << "Output level: peak " << SignalLevels::decibelText(out.peak) << ", RMS "
                  << SignalLevels::decibelText(out.rms()) << "\n";
        printTriggerSummary(render, options);
        if (render.getClippedSamples() > 0)
            std::cout << "Note: " << render.getClippedSamples() << " samples lay beyond full scale and are clipped in "
                      << "the " << options.bits << "-bit output; lower --depth (or the level), or keep the default "
                      << "32-bit float output.\n";
        else if (out.peak > 1.0)
            std::cout << "Note: the output peaks above full scale; the float WAV keeps every sample, but lower "
                         "--depth (or the level) before converting it to a fixed-point format.\n";
    }
}
} // namespace

int main(int argc, char** argv)
{
    // One command, which reads every option itself (--help and --version
    // included); the framework's console application turns fail() into the
    // message on standard error and the exit status.
    juce::ConsoleApplication application;
    application.addDefaultCommand({"", "INPUT -o OUTPUT.wav [options]", "Renders INPUT", {}, renderCommand});
    return application.findAndRunCommand(juce::ArgumentList(argc, argv));
}
