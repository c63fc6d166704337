/*
 * Lets a test act as user and host of a real window on an X display. The test body runs on a
 * worker thread while the calling thread runs the message loop; input is sent by the xdotool
 * program and pictures are taken by ImageMagick's import, so both pass through the X server. Since
 * neither tells when the window has reacted, tests poll with waitUntil and judge screenshots by
 * counting pixels. Beside that, AudioRunner calls the processor's blocks in real time on its own
 * thread, and HostWindow holds the editor as a host's window would.
 */
#include "window_harness.h"

#include "support/process/spawned_process.h"

#include <X11/Xlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace window_test
{
namespace
{
// A plug-in's framework leaves X errors to its host; like a DAW, this host
// keeps running through them (the default handler would end the process on
// the first harmless one, such as a window-manager atom missing without a
// window manager).
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void prepareXlib()
{
    // Has to come before any other Xlib call in the process, so call this ahead of starting the
    // framework.
    XInitThreads();
    XSetErrorHandler(ignoreXError);
}

// The message loop keeps the calling thread, and the body gets a worker, where it may block and
// sleep while the window goes on painting. Joining before the return makes the worker's result
// visible here.
int runWithMessageLoop(const std::function<int()>& body)
{
    auto* messageManager = juce::MessageManager::getInstance();
    int result = 1;
    std::thread worker(
        [&]
        {
            result = body();
            messageManager->stopDispatchLoop();
        });
    messageManager->runDispatchLoop();
    worker.join();
    return result;
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. It
// runs on the calling thread; one that reads components has to go to the message thread itself.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep(20);
    }
}

// True only when the program started and ended with exit code 0 in time. Reading the output and
// waiting for the exit share one timeout: if reading takes 4000 of 15000 ms, 11000 are left for
// the exit.
bool runProgram(const juce::StringArray& arguments, int timeoutMs, juce::String* output)
{
    std::vector<std::string> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.toStdString());
    using testing_support::SpawnedProcess;
    SpawnedProcess process(argv,
                           output != nullptr ? SpawnedProcess::Output::captured : SpawnedProcess::Output::discarded);
    if (!process.started())
        return false;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    if (output != nullptr)
        *output = juce::String::fromUTF8(process.readOutput(timeoutMs).c_str());
    // The clock is capped at the deadline because the numbers are unsigned: 5 ms too late gives 0
    // here, where a plain difference would wrap to a huge value.
    const auto left = static_cast<int>(deadline - std::min(deadline, juce::Time::getMillisecondCounter()));
    return process.waitForExit(left) == 0;
}

// Call this before other threads start and before a path with ~ is used, as it changes the
// environment of the whole process. The caller deletes the folder.
juce::File useThrowAwayHome()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array; the
    // returned pointer points into it.
    char pattern[] = "/tmp/pulsane-window-home-XXXXXX";
    const char* folder = mkdtemp(pattern);
    // Going on would leave HOME at the user's own folder, and the tests delete settings below ~.
    if (folder == nullptr)
        std::abort();
    setenv("HOME", folder, 1);
    return juce::File(folder);
}

bool installFactoryPresets()
{
#ifdef PULSANE_FACTORY_PRESET_DIR
    const juce::File source(PULSANE_FACTORY_PRESET_DIR);
    const juce::File target("~/.local/share/Morlane/Pulsane v3/Presets/Factory");
    return target.createDirectory() && source.copyDirectoryTo(target);
#else
    return false;
#endif
}

namespace
{
// A failure is printed but not returned; a test notices a lost click or key when its next wait
// times out.
void xdotool(juce::StringArray arguments)
{
    arguments.insert(0, "xdotool");
    if (!runProgram(arguments))
        std::fprintf(stderr, "failed: %s\n", arguments.joinIntoString(" ").toRawUTF8());
}
} // namespace

// Counts from the screen's corner, while Pointer::moveTo counts from the window's corner plus the
// pointer's origin.
void movePointerOnScreen(juce::Point<int> place)
{
    xdotool({"mousemove", juce::String(place.x), juce::String(place.y)});
}

void Pointer::moveTo(int x, int y)
{
    xdotool({"mousemove", "--window", juce::String(window), juce::String(origin.x + x), juce::String(origin.y + y)});
}

// Acts wherever the pointer is at the time, so move it first; the button stays down until release.
void Pointer::press(int button)
{
    xdotool({"mousedown", juce::String(button)});
}

void Pointer::release(int button)
{
    xdotool({"mouseup", juce::String(button)});
}

void Pointer::click(int x, int y, int button)
{
    // Move and click go in one xdotool run, so no second program start lies between them.
    xdotool({"mousemove", "--window", juce::String(window), juce::String(origin.x + x), juce::String(origin.y + y),
             "click", juce::String(button)});
}

void Pointer::drag(juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo(from.x, from.y);
    press();
    for (int i = 1; i <= steps; ++i)
    {
        // Multiplied before divided, since these are whole numbers and i / steps alone would be 0
        // until the last step. From 20 to 120 in 10 steps visits 30, 40 and so on, and ends
        // exactly on 120.
        const auto at = from + (to - from) * i / steps;
        moveTo(at.x, at.y);
        juce::Thread::sleep(10);
    }
    release();
}

// The key stays held, also for later clicks, until keyUp is called with the same name.
void Pointer::keyDown(const juce::String& key)
{
    xdotool({"keydown", key});
}

void Pointer::keyUp(const juce::String& key)
{
    xdotool({"keyup", key});
}

// No window is named here, nor in the other key methods: the keys go to whichever window has the
// keyboard focus, so call focusWindow first.
void Pointer::typeText(const juce::String& text)
{
    xdotool({"type", "--delay", "5", text});
}

void Pointer::key(const juce::String& keys)
{
    xdotool({"key", keys});
}

juce::Array<unsigned long> findWindowsNamed(const juce::String& name)
{
    juce::String output;
    // The name is matched as a regular expression, anchored so that a longer title containing it
    // does not count. The program's result is left aside: no match simply gives an empty list.
    runProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}, 15000, &output);
    juce::Array<unsigned long> windows;
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.trim().isNotEmpty())
            windows.add(static_cast<unsigned long>(line.trim().getLargeIntValue()));
    return windows;
}

void focusWindow(unsigned long windowId)
{
    // With --sync the program returns only after the focus has moved, so keys sent next do not go
    // to the previous window.
    xdotool({"windowfocus", "--sync", juce::String(windowId)});
}

// Waits for the dialog, types the full path into it and confirms. True means that no window of
// that title is left, not that the file was read or written.
bool useFileDialog(const juce::String& title, const juce::File& file, DialogOpens opens)
{
    juce::Array<unsigned long> dialogs;
    if (!waitUntil([&] { return !(dialogs = findWindowsNamed(title)).isEmpty(); }))
        return false;
    const auto dialog = dialogs.getFirst();
    focusWindow(dialog);
    // The file it opened at is highlighted in the colour of the framework's own
    // look, which the dialog is drawn with: at least a row of it across the list.
    const auto highlight =
        juce::LookAndFeel_V4().findColour(juce::DirectoryContentsDisplayComponent::highlightColourId);
    juce::Image picture;
    if (!waitUntil(
            [&]
            {
                picture = screenshot(dialog);
                // For a dialog 600 pixels wide this asks for more than 4800 highlighted pixels, a
                // full-width bar 8 high. A dialog that opens elsewhere has no such row to wait
                // for.
                return picture.isValid() && picture.getHeight() > 100 &&
                       (opens == DialogOpens::elsewhere ||
                        countPixels(picture, picture.getBounds(), highlight, 2) > picture.getWidth() * 8);
            }))
        return false;
    Pointer keyboard(dialog);
    // The name box is reached by its distance from the bottom edge: in a picture 400 high the
    // click lands at 337.
    keyboard.click(picture.getWidth() / 2, picture.getHeight() - 63);
    // Selects what the box already holds, so the typed path replaces it instead of joining it.
    keyboard.key("ctrl+a");
    keyboard.typeText(file.getFullPathName());
    keyboard.key("Return");
    juce::Thread::sleep(200);
    // The framework's dialog takes a second Return once the name is in its box.
    if (!findWindowsNamed(title).isEmpty())
        keyboard.key("Return");
    return waitUntil([&] { return findWindowsNamed(title).isEmpty(); });
}

// Sends the keys to the first window of that title, and succeeds once no window with it is
// visible.
bool answerWindow(const juce::String& title, const juce::String& keys)
{
    juce::Array<unsigned long> windows;
    if (!waitUntil([&] { return !(windows = findWindowsNamed(title)).isEmpty(); }))
        return false;
    focusWindow(windows.getFirst());
    Pointer(windows.getFirst()).key(keys);
    return waitUntil([&] { return findWindowsNamed(title).isEmpty(); });
}

juce::Rectangle<int> screenArea()
{
    return onMessageThread([] { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea; });
}

// Returns an invalid image when the program fails, so callers check isValid. A file named by the
// caller stays on disk; otherwise a temporary one is used and deleted after loading.
juce::Image screenshot(unsigned long windowId, const juce::File& keepAs)
{
    const juce::File file = keepAs != juce::File() ? keepAs : juce::File::createTempFile(".png");
    // The png: prefix fixes the format whatever the file's name ends in.
    if (!runProgram({"import", "-window", juce::String(windowId), "png:" + file.getFullPathName()}))
        return {};
    auto image = juce::ImageFileFormat::loadFrom(file);
    if (keepAs == juce::File())
        file.deleteFile();
    return image;
}

namespace
{
// Each channel is compared on its own, and the limit itself still counts as near: with a tolerance
// of 10, 240 and 250 match but 240 and 251 do not. Alpha is ignored.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace

int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    if (!image.isValid())
        return 0;
    area = area.getIntersection(image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near(image.getPixelAt(x, y), colour, tolerance))
                ++count;
    return count;
}

int countDifferentPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    // Without two valid pictures the whole area counts as different, so 100 by 20 gives 2000;
    // countPixels gives 0 in that case.
    if (!a.isValid() || !b.isValid())
        return area.getWidth() * area.getHeight();
    area = area.getIntersection(a.getBounds()).getIntersection(b.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!near(a.getPixelAt(x, y), b.getPixelAt(x, y), tolerance))
                ++count;
    return count;
}

// Finds the rows of a menu by its bright text: each unbroken run of lines with a bright pixel
// becomes one rectangle as wide as the area, from top to bottom. Rows need at least one dark line
// between them.
std::vector<juce::Rectangle<int>> menuRows(const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> rows;
    int start = -1;
    // Goes one line past the end, where text stays false, so that a row reaching the last line is
    // closed too.
    for (int y = area.getY(); y <= area.getBottom(); ++y)
    {
        // The two outermost columns on each side are left out, so a bright border does not join
        // the rows.
        bool text = false;
        for (int x = area.getX() + 2; y < area.getBottom() && x < area.getRight() - 2 && !text; ++x)
            text = image.getPixelAt(x, y).getBrightness() > 0.3f;
        if (text && start < 0)
            start = y;
        if (!text && start >= 0)
        {
            if (y - start >= 4) // not the separator's line
                rows.emplace_back(area.getX(), start - 3, area.getWidth(), y - start + 6);
            start = -1;
        }
    }
    return rows;
}

// The smallest rectangle around every pixel near the menu's background colour, empty when there is
// none. A single such pixel elsewhere stretches it, so callers also look at its height.
juce::Rectangle<int> popupMenuArea(const juce::Image& image)
{
    juce::Rectangle<int> area;
    const juce::Colour black{0xFF161616};
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (countPixels(image, {x, y, 1, 1}, black, 3) == 1)
                area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
    return area;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FakePlayHead::getPosition() const
{
    // Read once, so that all the values below describe the same moment while the audio thread
    // advances.
    const auto samples = samplePosition.load();
    const double seconds = static_cast<double>(samples) / sampleRate;
    PositionInfo info;
    info.setIsPlaying(playing.load());
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature{4, 4});
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(seconds);
    info.setPpqPosition(seconds * bpm / 60.0);
    // The bar start is rounded down to a multiple of four quarters. At 48000 Hz and 120 bpm,
    // sample 144000 is 3 seconds or quarter 6, in the bar that began at quarter 4.
    info.setPpqPositionOfLastBarStart(std::floor(seconds * bpm / 60.0 / 4.0) * 4.0);
    return info;
}

AudioRunner::AudioRunner(juce::AudioProcessor& processorToRun, double sampleRateToUse, int blockSizeToUse)
    : processor(processorToRun), sampleRate(sampleRateToUse), blockSize(blockSizeToUse), playHead(sampleRateToUse)
{
}

AudioRunner::~AudioRunner()
{
    // The thread has to be joined before its std::thread is destroyed, or the process would be
    // terminated.
    stop();
}

void AudioRunner::start()
{
    if (running.load())
        return;
    onMessageThread(
        [this]
        {
            processor.setPlayHead(&playHead);
            processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
            processor.prepareToPlay(sampleRate, blockSize);
        });
    // Set before the thread starts, because run checks it first and would otherwise return at
    // once.
    running = true;
    thread = std::thread([this] { run(); });
}

void AudioRunner::stop()
{
    // The exchange lets only one call go on to join; stopping twice, or before a start, does
    // nothing.
    if (!running.exchange(false))
        return;
    // Joined first, so no block is being processed when the resources are released and the play
    // head is taken away.
    thread.join();
    onMessageThread(
        [this]
        {
            processor.releaseResources();
            processor.setPlayHead(nullptr);
        });
}

void AudioRunner::run()
{
    const int channels = std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    // At least two channels, enough for the inputs or the outputs, whichever are more;
    // processBlock works in place, so the buffer is refilled for every block.
    juce::AudioBuffer<float> buffer(std::max(channels, 2), blockSize);
    juce::MidiBuffer midi;
    const auto period = std::chrono::duration<double>(blockSize / sampleRate);
    auto next = std::chrono::steady_clock::now();
    double phase = 0.0;
    // A fixed seed gives the same noise on every run.
    juce::Random noise(7);
    juce::int64 played = 0;

    while (running.load())
    {
        const double samplesPerBeat = sampleRate * 60.0 / 120.0;
        const auto start = playHead.getSamplePosition();
        for (int i = 0; i < blockSize; ++i)
        {
            float sample = 0.0f;
            if (signal.load() == Signal::tone)
            {
                // A steady tone, so the envelope has something to shape.
                sample = static_cast<float>(0.5 * std::sin(phase));
                phase += juce::MathConstants<double>::twoPi * 220.0 / sampleRate;
            }
            else
            {
                // In time with the transport (or with the samples played, once it stopped).
                const double at = static_cast<double>(start > 0 ? start + i : played + i);
                // Seconds since the last beat, and below since the last half beat. At 48000 Hz a
                // beat is 24000 samples: sample 30000 is 0.125 s after a beat and 0.375 s after a
                // half beat.
                const double inBeat = std::fmod(at, samplesPerBeat) / sampleRate;
                const double inHalf = std::fmod(at + samplesPerBeat / 2.0, samplesPerBeat) / sampleRate;
                // The phase is the integral of a falling pitch, which starts at 90 Hz and settles
                // at 50 Hz, so the sweep has no jumps.
                const double kick = std::exp(-inBeat * 18.0) *
                                    std::sin(juce::MathConstants<double>::twoPi *
                                             (50.0 * inBeat + 40.0 * (1.0 - std::exp(-inBeat * 30.0)) / 30.0));
                const double hat = std::exp(-inHalf * 120.0) * (noise.nextDouble() * 2.0 - 1.0);
                sample = static_cast<float>(0.8 * kick + 0.25 * hat);
            }
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.setSample(channel, i, sample);
        }
        played += blockSize;
        processor.processBlock(buffer, midi);
        // Taken after processBlock, so this is the peak of the processor's output, on the first
        // channel only.
        outputPeak = buffer.getMagnitude(0, 0, blockSize);
        playHead.advance(blockSize);
        ++blocks;

        // Counted from the previous due time, not from now, so a late block is caught up and the
        // rate does not drift. A block of 512 at 48000 Hz is due every 10.67 ms.
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}

// Takes ownership of the editor and its size. The native window exists from addToDesktop on;
// before that windowId gives 0.
HostWindow::HostWindow(juce::AudioProcessorEditor* editorToHost, juce::Point<int> topLeft) : hostedEditor(editorToHost)
{
    setOpaque(true);
    addAndMakeVisible(*hostedEditor);
    hostedEditor->setTopLeftPosition(0, 0);
    setSize(hostedEditor->getWidth(), hostedEditor->getHeight());
    hostedEditor->addComponentListener(this);
    setTopLeftPosition(topLeft);
    addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    setVisible(true);
    toFront(true);
}

HostWindow::~HostWindow()
{
    // Removed first, so that taking the editor apart no longer calls back into this window.
    hostedEditor->removeComponentListener(this);
    removeChildComponent(hostedEditor.get());
    // What a plug-in wrapper does before it deletes the editor.
    hostedEditor->processor.editorBeingDeleted(hostedEditor.get());
    hostedEditor.reset();
    removeFromDesktop();
}

unsigned long HostWindow::windowId() const
{
    auto* peer = getPeer();
    return peer != nullptr
               ? static_cast<unsigned long>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()))
               : 0ul;
}

void HostWindow::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}

void HostWindow::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // An editor that changes its own size, as at another scale, takes the window with it; a mere
    // move is ignored.
    if (wasResized)
        setSize(component.getWidth(), component.getHeight());
}

// User and system time of all threads of this process since it began, so measure with the
// difference of two calls. Programs started from here, such as xdotool, are not included.
double processCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toMs = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return toMs(usage.ru_utime) + toMs(usage.ru_stime);
}
} // namespace window_test
