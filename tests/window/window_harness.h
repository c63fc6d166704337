#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

// What the real-window tests need around a plug-in window: a message thread that
// dispatches the window's events while the tests run on their own thread, an
// audio thread with a playing transport, a top-level window that embeds the
// editor the way a DAW does, the pointer and keyboard through xdotool, and
// screenshots of the real X window.
namespace window_test
{
// What a host does before it opens any window: Xlib ready for threads, and an
// X error handler that keeps the process alive. Call first thing in main.
void prepareXlib();

// Runs the body on a thread of its own while the calling thread (the message
// thread) dispatches messages; returns the body's result when it is done.
int runWithMessageLoop(const std::function<int()>& body);

// Runs the function on the message thread and waits for its result.
template <typename Function> auto onMessageThread(Function&& function) -> std::invoke_result_t<Function&>
{
    using Result = std::invoke_result_t<Function&>;
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return function();

    std::promise<Result> promise;
    auto future = promise.get_future();
    juce::MessageManager::callAsync(
        [&function, &promise]
        {
            if constexpr (std::is_void_v<Result>)
            {
                function();
                promise.set_value();
            }
            else
            {
                promise.set_value(function());
            }
        });
    return future.get();
}

// Polls the condition (on the calling thread) until it holds or time runs out.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs a program from an argument list, never through a shell. True when it
// exits with status 0 within the time; its output goes to *output if given.
bool runProgram(const juce::StringArray& arguments, int timeoutMs = 15000, juce::String* output = nullptr);

// A fresh, empty home folder for the whole run, so that preference and preset
// files of the user running the tests are never read or written.
juce::File useThrowAwayHome();

// Copies the build's factory presets to where the plug-in looks for them in the
// throw-away home. False when this program was built without them.
bool installFactoryPresets();

// The pointer and keyboard of the X server, driven with xdotool as a user would.
// Coordinates are pixels of the given window.
class Pointer
{
public:
    // Coordinates count from the origin: a component's top left inside the window.
    explicit Pointer(unsigned long windowId, juce::Point<int> originInWindow = {})
        : window(windowId), origin(originInWindow)
    {
    }

    void moveTo(int x, int y);
    void press(int button = 1);
    void release(int button = 1);
    void click(int x, int y, int button = 1);
    // Press at from, move in steps to to, release there.
    void drag(juce::Point<int> from, juce::Point<int> to, int steps = 8);
    void keyDown(const juce::String& key);
    void keyUp(const juce::String& key);
    void typeText(const juce::String& text);
    void key(const juce::String& keys);

private:
    unsigned long window;
    juce::Point<int> origin;
};

// Moves the pointer to a place of the screen (outside every window, for example).
void movePointerOnScreen(juce::Point<int> place);

// The X windows on the screen (mapped) whose title is exactly the name (a
// dialog, for example). The framework names a window when it makes it, which
// may be a while before it shows it; until then it takes neither focus nor keys.
juce::Array<unsigned long> findWindowsNamed(const juce::String& name);
// Gives the window the keyboard focus, as a window manager does on a click.
void focusWindow(unsigned long windowId);

// Where a file dialog opens: at a file that exists, or elsewhere (a folder, or
// a name that is no file yet).
enum class DialogOpens
{
    atAnExistingFile,
    elsewhere
};

// Waits for the framework's own file dialog titled so, clicks into its file
// name box, types the whole path and confirms, as a user does; true once the
// dialog has closed. A dialog that opens at an existing file reads its folder
// on a thread of its own and then selects that file, which puts the file's
// name into the name box over whatever was typed there: such a dialog is used
// only once it shows the file highlighted.
bool useFileDialog(const juce::String& title, const juce::File& file, DialogOpens opens);

// Waits for a window titled so (an alert, for example), gives it the keyboard
// and presses the keys there; true once it has closed.
bool answerWindow(const juce::String& title, const juce::String& keys);

// The user area of the main display, as the framework sees it.
juce::Rectangle<int> screenArea();

// The X window's current contents, as the X server shows them (ImageMagick import).
juce::Image screenshot(unsigned long windowId, const juce::File& keepAs = {});

// Pixels of the area within the tolerance (per channel) of the colour.
int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 10);
// Pixels of the area that differ by more than the tolerance between two images.
int countDifferentPixels(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 10);
// The rows of a menu's items in an area, top to bottom: bands of lines that hold any text
// (bright or dim), thicker than a separator's line.
std::vector<juce::Rectangle<int>> menuRows(const juce::Image& image, juce::Rectangle<int> area);
// An open popup menu's box: where its background colour (the palette's black, drawn nowhere
// else) is.
juce::Rectangle<int> popupMenuArea(const juce::Image& image);

// A transport that plays at a fixed tempo from bar 1 and advances with every block.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    explicit FakePlayHead(double sampleRateToUse, double bpmToUse = 120.0) : sampleRate(sampleRateToUse), bpm(bpmToUse)
    {
    }

    juce::Optional<PositionInfo> getPosition() const override;
    // Moves on while playing; a stopped transport stays where it is.
    void advance(int numSamples)
    {
        if (playing.load())
            samplePosition += numSamples;
    }
    void setPlaying(bool shouldPlay) { playing = shouldPlay; }
    juce::int64 getSamplePosition() const { return samplePosition.load(); }

private:
    double sampleRate, bpm;
    std::atomic<juce::int64> samplePosition{0};
    std::atomic<bool> playing{true};
};

// Calls the processor's block callback on its own thread in real time, with a
// playing transport and a test signal, as a host's audio thread does.
class AudioRunner
{
public:
    enum class Signal
    {
        tone, // a steady 220 Hz tone at half scale
        beats // a kick on every beat and a short hi-hat between, in time with the transport
    };

    AudioRunner(juce::AudioProcessor& processorToRun, double sampleRateToUse = 48000.0, int blockSizeToUse = 512);
    ~AudioRunner();

    // prepareToPlay on the message thread, then the audio thread starts.
    void start();
    // The audio thread stops; releaseResources on the message thread.
    void stop();

    juce::int64 blocksProcessed() const { return blocks.load(); }
    float lastOutputPeak() const { return outputPeak.load(); }
    void setSignal(Signal newSignal) { signal = newSignal; }
    // The host's transport: while stopped, audio still runs but the position stands still.
    void setTransportPlaying(bool shouldPlay) { playHead.setPlaying(shouldPlay); }

private:
    void run();

    juce::AudioProcessor& processor;
    double sampleRate;
    int blockSize;
    FakePlayHead playHead;
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<juce::int64> blocks{0};
    std::atomic<float> outputPeak{0.0f};
    std::atomic<Signal> signal{Signal::tone};
};

// A DAW's plug-in window: a top-level window on the desktop that holds the
// editor and follows its size.
class HostWindow final : public juce::Component, private juce::ComponentListener
{
public:
    explicit HostWindow(juce::AudioProcessorEditor* editorToHost, juce::Point<int> topLeft = {40, 40});
    ~HostWindow() override;

    juce::AudioProcessorEditor& editor() const { return *hostedEditor; }
    unsigned long windowId() const;
    void paint(juce::Graphics& g) override;

private:
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;

    std::unique_ptr<juce::AudioProcessorEditor> hostedEditor;
};

// Milliseconds of CPU time (user and system) this process has used so far.
double processCpuMilliseconds();
} // namespace window_test
