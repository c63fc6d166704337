// pulsane-render: the product's processor over an audio file, offline.

#include "offline_render.h"
#include "progress_bar.h"
#include "render_options.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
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

int fail(const juce::String& message, int status)
{
    std::cerr << "pulsane-render: " << message << std::endl;
    return status;
}

juce::String secondsText(juce::int64 samples, double rate)
{
    // For example, 72000 samples at 48000 Hz give "1.50 s".
    return juce::String(static_cast<double>(samples) / rate, 2) + " s";
}
} // namespace

// The exit status is 0 for help or success, 2 for a command line that does not parse, and 1 when
// opening, rendering or writing fails.
int main(int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(juce::String::fromUTF8(argv[i]));

    const auto parsed = morlane::parseRenderCommandLine(arguments, juce::File::getCurrentWorkingDirectory());
    if (parsed.kind == morlane::ParsedCommandLine::Kind::help)
    {
        std::cout << morlane::renderHelpText();
        return 0;
    }
    if (parsed.kind == morlane::ParsedCommandLine::Kind::error)
        return fail(parsed.error, 2);

    const auto& options = parsed.options;
    // Declared before the render object so that JUCE is initialised before a processor is created
    // and shut down after it is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;

    if (options.makeTestSignal)
    {
        if (auto result = morlane::writeTestSignal(options); result.failed())
            return fail(result.getErrorMessage(), 1);
        if (!options.quiet)
            std::cout << "Test signal: " << options.output.getFullPathName() << "\n";
        return 0;
    }

    morlane::OfflineRender render(options);
    if (auto result = render.open(); result.failed())
        return fail(result.getErrorMessage(), 1);

    // Installed after open() has succeeded. Until then an interrupt ends the process in the
    // default way, and from here on it becomes a failed result from run().
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    // The bar is off when standard error is redirected, so logs stay free of it. The report below
    // goes to standard output and depends on the quiet option alone.
    morlane::ProgressBar bar(!options.quiet && morlane::ProgressBar::standardErrorIsTerminal());
    const auto result = render.run([&bar](double fraction) { bar.update(fraction); }, interrupted);
    if (result.failed())
    {
        bar.finish();
        return fail(result.getErrorMessage(), 1);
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
        if (render.getClippedSamples() > 0)
            std::cout << "Note: " << render.getClippedSamples() << " samples lay beyond full scale and are clipped in "
                      << "the " << options.bits << "-bit output; lower --depth (or the level), or keep the default "
                      << "32-bit float output.\n";
        else if (out.peak > 1.0)
            std::cout << "Note: the output peaks above full scale; the float WAV keeps every sample, but lower "
                         "--depth (or the level) before converting it to a fixed-point format.\n";
    }
    return 0;
}
