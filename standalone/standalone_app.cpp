/*
 * Builds the settings, then the player, then the window, each using what came before it, and takes
 * them down in the reverse order. The window's close button and the quit signals both end in
 * systemRequestedQuit(), which saves the plug-in's state before asking the framework to quit. A
 * signal only sets a flag; the timer turns it into a quit and also saves the state periodically.
 */
#include "standalone/standalone_app.h"

#include "engine/identity.h"
#include "standalone/standalone_settings.h"
#include "ui/settings_alert.h"

#include <atomic>
#include <csignal>

namespace morlane
{
namespace
{
// Set by SIGINT and SIGTERM; the application's timer turns it into a quit.
std::atomic<bool> quitSignalled{false};
// A signal handler may use an atomic only if it needs no lock.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onQuitSignal(int);
extern "C" void onQuitSignal(int)
{
    quitSignalled.store(true);
}
} // namespace

StandaloneApp::StandaloneApp(ProcessorFactory factory, juce::File audioFileToOpen)
    : createProcessor(std::move(factory)), fileToOpen(std::move(audioFileToOpen))
{
}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName()
{
    return kProductName;
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return kProductVersion;
}

void StandaloneApp::initialise(const juce::String&)
{
    // First of all, so that a session ending while the window comes up quits as cleanly
    // (the timer started below turns the signal into a quit).
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::optional<SettingsFile::SetAside> damagedSettings;
    settings = StandaloneSettings::open(&damagedSettings);
    player = std::make_unique<StandalonePlayer>(createProcessor(), *settings);
    player->openAudioDevice();

    window = std::make_unique<Morlane_StandaloneWindow>(*player, *settings);
    window->onClose = [this] { systemRequestedQuit(); };
    window->setVisible(true);
    window->getContent().grabKeyboardFocus();
    if (damagedSettings.has_value())
        juce::AlertWindow::showAsync(damagedSettingsAlertOptions(*damagedSettings), nullptr);
    if (fileToOpen != juce::File())
        window->getContent().loadAudioFile(fileToOpen);
    startTimer(250);
}

void StandaloneApp::shutdown()
{
    stopTimer();
    // The window refers to the player and the player to the settings, hence this order. The
    // player's destructor still writes into the settings, so they are saved after it.
    window.reset();
    player.reset();
    if (settings != nullptr)
        settings->saveIfNeeded();
    settings.reset();
}

void StandaloneApp::systemRequestedQuit()
{
    if (player != nullptr)
        player->savePluginState();
    quit();
}

void StandaloneApp::timerCallback()
{
    if (quitSignalled.exchange(false))
    {
        systemRequestedQuit();
        return;
    }
    // 20 ticks of 250 ms: a look every 5 seconds, which writes nothing if the state is unchanged.
    if (++ticks % 20 == 0 && player != nullptr)
        player->savePluginState();
}
} // namespace morlane
