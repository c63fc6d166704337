/*
 * Runs a timed session of random host actions against one loaded plug-in. run() loads it, then
 * draws weighted actions until the time is up or something fails, and finally unloads and reports.
 * Three threads work beside each other: the one in run(), the audio thread inside AudioTorturer,
 * and a watchdog that ends the process on a hang. Layouts, states and the editor window are
 * handled on the message thread through onMessageThread. Actions report trouble through failWith,
 * whose message run() looks at after each step, and note() keeps the recent changes for the
 * failure report.
 */
#include "torture_run.h"

#include "host_states.h"
#include "support/engine/realtime_detector.h"
#include "support/host/bundle_under_test.h"
#include "window/window_harness.h"
#include "window/window_layout.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace torture
{
using window_test::onMessageThread;
using Set = juce::AudioChannelSet;

namespace
{
// The main input and output only; busesOf adds the sidechain. The name goes into messages and the
// history.
struct Layout
{
    const char* name;
    Set in, out;
};

// What the plug-in accepts (the last two are buses a VST3 host switches off, which
// the framework allows and answers with silence) and what it must refuse.
const Layout& acceptedLayout(int index)
{
    // The order matters: load() takes entry 0, and reconfigure() draws 0 to 2 as ordinary layouts
    // and 3 or 4 as those with a bus switched off. The index is not checked.
    static const Layout layouts[] = {{"stereo-stereo", Set::stereo(), Set::stereo()},
                                     {"mono-stereo", Set::mono(), Set::stereo()},
                                     {"mono-mono", Set::mono(), Set::mono()},
                                     {"input off", Set::disabled(), Set::stereo()},
                                     {"output off", Set::stereo(), Set::disabled()}};
    return layouts[index];
}

const Layout& refusedLayout(int index)
{
    static const Layout layouts[] = {{"stereo-mono", Set::stereo(), Set::mono()},
                                     {"5.1", Set::create5point1(), Set::create5point1()},
                                     {"stereo-5.1", Set::stereo(), Set::create5point1()}};
    return layouts[index];
}

// The main buses as the layout says, and the sidechain (off, mono or stereo).
juce::AudioProcessor::BusesLayout busesOf(const Layout& layout, const Set& sidechain = Set::disabled())
{
    // The sidechain must be added second, as reconfigure() reads its channel count from input bus
    // 1.
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add(layout.in);
    buses.inputBuses.add(sidechain);
    buses.outputBuses.add(layout.out);
    return buses;
}

const double sampleRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
const int blockSizes[] = {16, 32, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096, 8192};

double now()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

// The generator is seeded from the member, since the parameter has been moved from by then;
// options therefore has to be initialised before random.
TortureRun::TortureRun(Options optionsToUse) : options(std::move(optionsToUse)), random(options.seed) {}

// Holds the last 24 changes, dropping the oldest first. The time is that of the current step's
// start, because elapsed is set once per round in run(), and the block number is 0 until the audio
// thread's object exists.
void TortureRun::note(const juce::String& change)
{
    if (history.size() >= 24)
        history.erase(history.begin());
    history.push_back(juce::String(elapsed, 3) + " s, block " + juce::String(audio != nullptr ? audio->blocks() : 0) +
                      ": " + change);
}

// Keeps only the first message, since later ones may be mere consequences of it. The result is
// always false, so a caller can fail and return in one statement.
bool TortureRun::failWith(const juce::String& message)
{
    if (failureMessage.isEmpty())
        failureMessage = message;
    return false;
}

// The steps depend on each other. The module can be watched only once the plug-in is loaded, the
// callback lock is searched for once the module is watched and the audio side knows the layout,
// and the audio thread starts last.
bool TortureRun::load()
{
    juce::String error;
    const bool loaded = onMessageThread(
        [&]
        {
            plugin = host::loadVst3(options.bundle, 48000.0, 512, error);
            if (plugin == nullptr)
                return false;
            plugin->setBusesLayout(busesOf(acceptedLayout(0)));
            plugin->prepareToPlay(48000.0, 512);
            return true;
        });
    if (!loaded)
        return failWith("could not load the plug-in: " + error);

    const auto module = host::moduleBinaryOf(options.bundle);
    if (morlane::test::detectorIsActive() && !morlane::test::watchModule(module.getFullPathName().toRawUTF8()))
        return failWith("the plug-in's module " + module.getFullPathName() + " is not loaded");

    // The plug-in's own document, to build random states from.
    juce::MemoryBlock state;
    // The document read here is the template that restoreState() varies for random and damaged
    // states, so a run cannot go on without it.
    onMessageThread([&] { plugin->getStateInformation(state); });
    baseDocument = documentFromHostState(state);
    if (baseDocument == nullptr)
        return failWith("the plug-in's state holds no document");

    // Files that do not parse as XML are left out. If none remain, restoreState() sends a damaged
    // state in their place.
    for (const auto& file : options.factoryPresets.findChildFiles(juce::File::findFiles, false, "*.ml"))
        if (auto document = juce::parseXML(file))
            presets.push_back(std::move(document));

    audio = std::make_unique<AudioTorturer>(*plugin, options.seed);
    // These repeat what the plug-in was prepared with above and have to match it.
    audio->setLayout(2, 0, 2);
    audio->setSampleRate(48000.0);
    audio->setAnnouncedBlockSize(512);
    if (!audio->findCallbackLock(error))
        return failWith(error);
    audio->start();
    return true;
}

// The audio thread is joined first, so that no block runs on released resources. The window goes
// while the message loop is still running. The null checks let this follow a load() that failed
// half way.
void TortureRun::unload()
{
    if (audio != nullptr)
        audio->stop();
    onMessageThread(
        [this]
        {
            window.reset();
            if (plugin != nullptr)
                plugin->releaseResources();
        });
}

TortureRun::~TortureRun()
{
    // The instance is deleted here, once messages are no longer dispatched: the
    // framework's host leaves the plug-in's window descriptors registered with its
    // event loop after the instance's run loop is gone, and one more event on them
    // would call into the deleted run loop.
    if (audio != nullptr)
        audio->stop();
    // The audio object still refers to the plug-in here, but its thread has been joined, so
    // nothing uses that reference any more.
    plugin.reset();
    audio.reset();
}

// Keeps the audio thread held from before releaseResources until the new settings are handed over,
// since no block may fall between release and prepare and the channel counts in AudioTorturer are
// not atomic. In between, up to two layouts that must be refused are offered, then one that should
// be taken.
void TortureRun::reconfigure()
{
    action = "changing the layout, sample rate and block size";
    // One time in eight a layout with a bus switched off (3 or 4), otherwise one of the first
    // three.
    const auto& layout =
        acceptedLayout(random() % 8 == 0 ? 3 + static_cast<int>(random() % 2) : static_cast<int>(random() % 3));
    const double rate = sampleRates[random() % std::size(sampleRates)];
    const int block = blockSizes[random() % std::size(blockSizes)];

    audio->hold();
    const bool accepted = onMessageThread(
        [&]
        {
            plugin->releaseResources();
            // Kept for comparison: a refused offer must leave the buses as they were, not merely
            // return false.
            const auto before = plugin->getBusesLayout();
            for (int i = 0, n = static_cast<int>(random() % 3); i < n; ++i)
            {
                const auto& refused = refusedLayout(static_cast<int>(random() % 3));
                ++counts.refusedOffers;
                if (plugin->setBusesLayout(busesOf(refused)) || plugin->getBusesLayout() != before)
                {
                    failWith(juce::String("the refused layout ") + refused.name + " was taken");
                    return false;
                }
            }
            const bool switchesABusOff = layout.in.isDisabled() || layout.out.isDisabled();
            // Mono and stereo sidechains come up a quarter of the time each, none the other half.
            const int sidechainRoll = static_cast<int>(random() % 4);
            const auto sidechain = sidechainRoll == 0   ? Set::mono()
                                   : sidechainRoll == 1 ? Set::stereo()
                                                        : Set::disabled();
            if (!plugin->setBusesLayout(busesOf(layout, sidechain)))
            {
                // Switching a bus off is the framework's to allow or not; the layout stays.
                if (!switchesABusOff || plugin->getBusesLayout() != before)
                {
                    failWith(juce::String("the layout ") + layout.name + " was refused");
                    return false;
                }
                // The previous layout stays in force and is the one prepared below.
                ++counts.busesKeptOn;
            }
            plugin->prepareToPlay(rate, block);
            return true;
        });
    if (accepted)
    {
        // Asks the plug-in for its buses instead of using the requested ones, which differ when a
        // bus was kept on. Wrong counts would make the audio thread build buffers of the wrong
        // width.
        const auto now = plugin->getBusesLayout();
        audio->setLayout(now.getMainInputChannels(), now.getNumChannels(true, 1), now.getMainOutputChannels());
        audio->setSampleRate(rate);
        audio->setAnnouncedBlockSize(block);
        ++counts.layouts;
        ++counts.prepares;
        note(juce::String("layout ") + layout.name + ", sidechain " + juce::String(now.getNumChannels(true, 1)) + ", " +
             juce::String(rate) + " Hz, " + juce::String(block));
    }
    // Runs after a failure too, so the audio thread is never left held.
    audio->resume();
}

void TortureRun::prepareWhilePlaying()
{
    // The framework's host serialises prepareToPlay with the block callback, so a
    // host may call it without stopping its audio thread.
    action = "prepareToPlay while audio runs";
    const double rate = sampleRates[random() % std::size(sampleRates)];
    const int block = blockSizes[random() % std::size(blockSizes)];
    // The framework's host skips the call when the plug-in is already prepared for
    // this rate and size.
    const bool changes = onMessageThread(
        [&]
        {
            // Compared before the call, because afterwards the values could no longer tell whether
            // anything changed.
            const bool differs = plugin->getSampleRate() != rate || plugin->getBlockSize() != block;
            plugin->prepareToPlay(rate, block);
            return differs;
        });
    // The audio thread hears of the new values only after the plug-in has them. Blocks in between
    // still follow the old ones, so going from 8192 to 64 may bring a few far larger than just
    // announced.
    audio->setSampleRate(rate);
    audio->setAnnouncedBlockSize(block);
    note("prepareToPlay " + juce::String(rate) + " Hz, " + juce::String(block) + (changes ? "" : " (no change)"));
    ++counts.prepares;
    ++counts.preparesWhilePlaying;
}

void TortureRun::resetWhilePlaying()
{
    action = "reset while audio runs";
    // Called directly from this thread with no hold, so it can fall in the middle of a block.
    plugin->reset();
    note("reset");
    ++counts.resets;
}

// Checks what the plug-in holds right after a restore. Called on the message thread from
// restoreState(). expected is the document that was sent, or nullptr when its patterns cannot be
// compared; the level limit is checked either way.
bool TortureRun::readBack(const juce::XmlElement* expected, const char* what)
{
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    auto document = documentFromHostState(state);
    if (document == nullptr)
        return failWith(juce::String("after restoring ") + what + " the plug-in's state holds no document");
    // The test on this value is written as "not at most 1", so a NaN fails it as well.
    const float held = largestLevel(*document);
    note(juce::String("restored ") + what +
         (expected != nullptr ? ", largest level sent " + juce::String(largestLevel(*expected)) : juce::String()) +
         ", largest level held " + juce::String(held));
    // Whatever a state holds, the plug-in keeps levels where the window can set them.
    if (!(held <= 1.0f))
        return failWith(juce::String("after restoring ") + what + " the plug-in holds a level of " +
                        juce::String(held) + ", above the window's 1");

    // Pointer events still on their way may edit a step after the restore.
    if (expected != nullptr && now() - lastPoke > 1.0)
    {
        juce::String difference;
        ++counts.patternChecks;
        if (!samePatterns(*expected, *document, difference))
            return failWith(juce::String("a pattern was lost restoring ") + what + ": " + difference);
    }
    // Collects states the plug-in wrote itself, for restoreState() to send back later. The first
    // eight are all kept; after that, one in four replaces a random entry.
    if (saved.size() < 8 || random() % 4 == 0)
    {
        // The document is moved away here, so any use of it has to come before this.
        SavedState keep{state, std::move(document)};
        if (saved.size() < 8)
            saved.push_back(std::move(keep));
        else
            saved[random() % saved.size()] = std::move(keep);
        ++counts.saves;
    }
    return true;
}

// Out of ten draws, two send back a saved state, three a random one, two a factory preset and
// three a damaged one. With nothing saved yet the first two become random states. The lambda's
// result is dropped, since a failure reaches run() through failureMessage.
void TortureRun::restoreState()
{
    action = "restoring a state while audio runs";
    onMessageThread(
        [this]
        {
            const int kind = static_cast<int>(random() % 10);
            ++counts.restores;
            if (kind < 2 && !saved.empty())
            {
                // A reference into saved, which readBack may change, though only after it has
                // finished with the expected document.
                const auto& state = saved[random() % saved.size()];
                plugin->setStateInformation(state.hostState.getData(), static_cast<int>(state.hostState.getSize()));
                ++counts.restoredSaved;
                return readBack(state.document.get(), "a saved state");
            }
            if (kind < 5)
            {
                // Now and then levels far outside the window's range, as a hand-edited or
                // downloaded file may hold: they are not kept as sent, so the patterns are
                // not compared, but the plug-in must hold them within range and play them
                // no louder than twice the input.
                const bool crafted = random() % 4 == 0;
                auto document = randomisedDocument(*baseDocument, random, crafted);
                const auto state = hostStateFromDocument(*document);
                plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                ++counts.restoredRandom;
                return readBack(crafted ? nullptr : document.get(),
                                crafted ? "a state with levels out of range" : "a random state");
            }
            if (kind < 7 && !presets.empty())
            {
                const auto& preset = presets[random() % presets.size()];
                const auto state = hostStateFromDocument(*preset);
                plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
                ++counts.restoredPresets;
                return readBack(preset.get(), "a factory preset");
            }
            const char* damage = "";
            const auto source = hostStateFromDocument(*randomisedDocument(*baseDocument, random, false));
            // Only the inner chunk is damaged. It is then wrapped again as a host would, so the
            // damage gets as far as the plug-in. damage receives the name that readBack uses in
            // its messages.
            const auto chunk = damagedChunk(chunkFromHostState(source), random, damage);
            const auto state = hostStateFromChunk(chunk);
            plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            ++counts.restoredDamaged;
            return readBack(nullptr, damage);
        });
}

// Sets one to six parameters from this thread while the audio thread may be setting others in
// automate(). Bypass is left to that side, and a draw that hits it is not counted.
void TortureRun::automateFromAnotherThread()
{
    action = "automation from another thread";
    const auto& parameters = plugin->getParameters();
    for (int i = 0, n = 1 + static_cast<int>(random() % 6); i < n; ++i)
    {
        auto* parameter = parameters[static_cast<int>(random() % static_cast<unsigned>(parameters.size()))];
        if (parameter == plugin->getBypassParameter())
            continue;
        parameter->setValue(static_cast<float>(random() % 1001) / 1000.0f);
        ++counts.automation;
    }
}

void TortureRun::toggleEditor()
{
    // Chosen before the change, as the watchdog prints it if the step hangs.
    action = window == nullptr ? "opening the editor" : "closing the editor";
    onMessageThread(
        [this]
        {
            if (window != nullptr)
            {
                window.reset();
                return;
            }
            // Without an editor window stays null, and the next toggle tries to open one again.
            if (auto* editor = plugin->createEditorIfNeeded())
            {
                window = std::make_unique<window_test::HostWindow>(editor);
                ++counts.editorOpens;
            }
        });
}

void TortureRun::pokeEditor()
{
    action = "using the editor";
    // The window is touched on the message thread only; this thread takes just its id and sends
    // pointer events to it. 0 means there is no window.
    const auto id = onMessageThread([this] { return window != nullptr ? window->windowId() : 0ul; });
    if (id == 0)
        return;
    window_test::Pointer pointer(id);
    // The preset buttons (previous, next) and the Level lane of the canvas, where a
    // user finds them at the window's first scale.
    namespace layout = window_test::layout;
    const int step = static_cast<int>(random() % 16);
    const int x = layout::stepCentreX(step);
    switch (random() % 4)
    {
    case 0:
        pointer.click(layout::previousButton.getCentreX(), layout::previousButton.getCentreY());
        break;
    case 1:
        pointer.click(layout::nextButton.getCentreX(), layout::nextButton.getCentreY());
        break;
    case 2:
        pointer.click(x, layout::levelTop + static_cast<int>(random() % layout::levelHeight));
        break;
    default:
        // Starts near the top of the lane and goes 110 pixels down and zero to five steps to the
        // right, so one drag can edit several steps.
        pointer.drag({x, layout::levelTop + 4},
                     {x + layout::stepPitch * static_cast<int>(random() % 6), layout::levelTop + 114}, 4);
        break;
    }
    // Taken after the last event. run() waits 1.5 s from here before the next use, and readBack
    // compares no patterns for 1 s.
    lastPoke = now();
    ++counts.pokes;
}

// Returns 0 when all checks passed and 1 after a failure. A hang never returns: the watchdog ends
// the process with code 3.
int TortureRun::run()
{
    std::printf("torture: seed %u, %.0f s, editor %s, bundle %s\n", options.seed, options.seconds,
                options.editor ? "on" : "off", options.bundle.getFullPathName().toRawUTF8());
    // Flushed at once, so the seed is on record even if the process dies.
    std::fflush(stdout);

    // A hang shows as the heartbeat of this thread or the audio thread's block count
    // standing still.
    std::atomic<bool> watching{true};
    std::thread watchdog(
        [&]
        {
            std::int64_t lastBeat = -1, lastBlocks = -1;
            double still = 0.0;
            while (watching.load())
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                const auto beat = heartbeat.load();
                const auto blocks = audio != nullptr ? audio->blocks() : 0;
                // Either counter standing still is enough, because one thread can hang while the
                // other carries on. Each look adds 0.25 s and any round in which both moved starts
                // again from 0, so it takes 241 still looks in a row to pass 60 s.
                still = (beat == lastBeat || (audio != nullptr && blocks == lastBlocks)) ? still + 0.25 : 0.0;
                lastBeat = beat;
                lastBlocks = blocks;
                if (still > 60.0)
                {
                    std::printf("torture: FAILED, hang while %s (seed %u; repeat with --seed %u)\n", action.load(),
                                options.seed, options.seed);
                    std::fflush(stdout);
                    // Leaves without destructors or exit handlers, which might wait for the very
                    // threads that hang.
                    std::_Exit(3);
                }
            }
        });

    // Taken before load(), so loading counts towards the requested time.
    const double start = now();
    bool ok = load();
    while (ok && (elapsed = now() - start) < options.seconds)
    {
        ++heartbeat;
        if (audio->failed())
            break;
        // Out of 100 draws: 5 reconfigure, 3 prepare, 3 reset, 15 restore, 20 automate, 4 toggle
        // the editor and 6 use it. The remaining 44 sleep for 1 to 10 ms, as do the editor's
        // shares when it is off, closed or was used too recently.
        const int roll = static_cast<int>(random() % 100);
        if (roll < 5)
            reconfigure();
        else if (roll < 8)
            prepareWhilePlaying();
        else if (roll < 11)
            resetWhilePlaying();
        else if (roll < 26)
            restoreState();
        else if (roll < 46)
            automateFromAnotherThread();
        else if (roll < 50 && options.editor)
            toggleEditor();
        else if (roll < 56 && options.editor && window != nullptr && now() - lastPoke > 1.5)
            pokeEditor();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
        ok = failureMessage.isEmpty();
    }
    // Let the audio run on a moment after the last change.
    if (ok && audio != nullptr && !audio->failed())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

    // Read after the pause above, so a failure in those last blocks still counts.
    const bool audioFailed = audio != nullptr && audio->failed();
    const auto audioFailure = audioFailed ? audio->failure() : juce::String();
    if (audioFailed)
        onMessageThread(
            [this]
            {
                juce::MemoryBlock state;
                plugin->getStateInformation(state);
                if (auto document = documentFromHostState(state))
                    note("after the failure the plug-in holds largest level " + juce::String(largestLevel(*document)));
            });
    action = "unloading";
    unload();
    // Cleared only after unload(), so a hang while unloading is caught too. The join may take up
    // to the watchdog's 250 ms sleep.
    watching = false;
    watchdog.join();

    // The audio thread has been joined by now, so the figures no longer move while they are
    // printed.
    printSummary(now() - start);
    if (!failureMessage.isEmpty() || audioFailed)
    {
        std::printf("  the last changes before the failure:\n");
        for (const auto& change : history)
            std::printf("    %s\n", change.toRawUTF8());
        std::printf("torture: FAILED: %s\n         (seed %u; repeat with --seed %u)\n",
                    (failureMessage.isNotEmpty() ? failureMessage : audioFailure).toRawUTF8(), options.seed,
                    options.seed);
        return 1;
    }
    std::printf("torture: passed\n");
    return 0;
}

void TortureRun::printSummary(double seconds) const
{
    // Loading failed before there was anything to count.
    if (audio == nullptr)
        return;
    const auto t = audio->tally();
    // At least 1, so the averages never divide by zero when no block was completed.
    const auto blocks = std::max<std::int64_t>(1, audio->blocks());
    std::printf("  %.1f s: %lld blocks, %lld samples, largest block %d, %lld blocks above the announced size\n",
                seconds, static_cast<long long>(audio->blocks()), static_cast<long long>(audio->samples()),
                audio->largestBlock(), static_cast<long long>(audio->oversizeBlocks()));
    std::printf("  transport scenes %lld, automation points %lld in blocks and %lld from another thread, notes %lld\n",
                static_cast<long long>(audio->transportScenes()), static_cast<long long>(audio->automationPoints()),
                static_cast<long long>(counts.automation), static_cast<long long>(audio->notes()));
    std::printf("  prepares %lld (%lld while audio ran), layouts %lld (a bus switch-off kept on %lld), refused "
                "offers %lld, resets %lld\n",
                static_cast<long long>(counts.prepares), static_cast<long long>(counts.preparesWhilePlaying),
                static_cast<long long>(counts.layouts), static_cast<long long>(counts.busesKeptOn),
                static_cast<long long>(counts.refusedOffers), static_cast<long long>(counts.resets));
    std::printf("  states restored %lld (saved %lld, random %lld, presets %lld, damaged %lld), patterns compared "
                "after %lld, states saved %lld\n",
                static_cast<long long>(counts.restores), static_cast<long long>(counts.restoredSaved),
                static_cast<long long>(counts.restoredRandom), static_cast<long long>(counts.restoredPresets),
                static_cast<long long>(counts.restoredDamaged), static_cast<long long>(counts.patternChecks),
                static_cast<long long>(counts.saves));
    if (options.editor)
        std::printf("  editor opened %lld times, used %lld times\n", static_cast<long long>(counts.editorOpens),
                    static_cast<long long>(counts.pokes));
    std::printf("  loudest output %.4f times its input (twice at most)\n", static_cast<double>(audio->loudestRatio()));
    // Zeros printed here would look like a result although nothing was measured.
    if (!morlane::test::detectorIsActive())
    {
        std::printf("  allocations and locks not counted in this build (sanitizer)\n");
        return;
    }
    const auto perBlock = [blocks](std::int64_t n) { return static_cast<double>(n) / static_cast<double>(blocks); };
    std::printf("  inside the plug-in's block callback: %lld allocations, %lld lock calls\n",
                static_cast<long long>(t.callbackAllocations), static_cast<long long>(t.callbackLocks));
    std::printf("  the plug-in's VST3 entry around it: %lld allocations (%.2f a block), %lld lock calls (%.2f a "
                "block)\n",
                static_cast<long long>(t.wrapperAllocations), perBlock(t.wrapperAllocations),
                static_cast<long long>(t.wrapperLocks), perBlock(t.wrapperLocks));
    std::printf("  the host's side of the framework: %lld allocations (%.2f a block), %lld lock calls (%.2f a "
                "block)\n",
                static_cast<long long>(t.hostAllocations), perBlock(t.hostAllocations),
                static_cast<long long>(t.hostLocks), perBlock(t.hostLocks));
}
} // namespace torture
