/*
 * Drives a loaded plug-in from a test thread: work on the plug-in and its window is passed to
 * onMessageThread, which hands the result back to the caller. Loading creates the instance,
 * registers the object as its listener and starts the audio; the destructor undoes this in
 * reverse. Listener callbacks add to counts that the getters read under eventLock, without a trip
 * to the message thread. Saved state is unwrapped to the plug-in's own XML, where single step
 * values are looked up.
 */
#include "hosted_plugin.h"

#include "support/host/bundle_under_test.h"

#include <limits>

namespace window_test
{
std::unique_ptr<HostedPlugin> HostedPlugin::load(const juce::File& bundle, juce::String& error)
{
    std::unique_ptr<HostedPlugin> hosted(new HostedPlugin());
    const bool loaded = onMessageThread(
        [&]
        {
            hosted->plugin = host::loadVst3(bundle, 48000.0, 512, error);
            if (hosted->plugin == nullptr)
                return false;
            hosted->plugin->addListener(hosted.get());
            return true;
        });
    // Leaving here destroys the half-built object, so the destructor must cope with a null runner
    // and plugin.
    if (!loaded)
        return nullptr;
    hosted->runner = std::make_unique<AudioRunner>(*hosted->plugin);
    hosted->runner->start();
    return hosted;
}

// The order matters: the window goes first because its editor belongs to the plug-in, then the
// audio stops because the runner works on the plug-in, which is destroyed last.
HostedPlugin::~HostedPlugin()
{
    closeWindow();
    if (runner != nullptr)
        runner->stop();
    runner.reset();
    onMessageThread(
        [this]
        {
            if (plugin != nullptr)
                plugin->removeListener(this);
            plugin.reset();
        });
}

unsigned long HostedPlugin::openWindow(juce::Point<int> topLeft)
{
    return onMessageThread(
        [this, topLeft]
        {
            // A call while a window is open keeps that window and ignores topLeft; without an
            // editor the window stays null and the id is 0.
            if (window == nullptr)
                if (auto* editor = plugin->createEditorIfNeeded())
                    window = std::make_unique<HostWindow>(editor, topLeft);
            return window != nullptr ? window->windowId() : 0ul;
        });
}

void HostedPlugin::closeWindow()
{
    onMessageThread([this] { window.reset(); });
}

void HostedPlugin::moveWindow(juce::Point<int> topLeft)
{
    onMessageThread(
        [this, topLeft]
        {
            if (window != nullptr)
                window->setTopLeftPosition(topLeft);
        });
}

bool HostedPlugin::isWindowOpen() const
{
    return onMessageThread([this] { return window != nullptr; });
}

juce::Rectangle<int> HostedPlugin::windowSize() const
{
    return onMessageThread([this] { return window != nullptr ? window->getLocalBounds() : juce::Rectangle<int>(); });
}

unsigned long HostedPlugin::windowId() const
{
    return onMessageThread([this] { return window != nullptr ? window->windowId() : 0ul; });
}

float HostedPlugin::parameterValue(int index) const
{
    return onMessageThread([this, index] { return plugin->getParameters()[index]->getValue(); });
}

juce::String HostedPlugin::parameterText(int index) const
{
    return onMessageThread(
        [this, index]
        {
            auto* parameter = plugin->getParameters()[index];
            return parameter->getText(parameter->getValue(), 100);
        });
}

void HostedPlugin::setParameterValue(int index, float normalisedValue)
{
    // This also notifies the processor's listeners, so parameterChanges counts the test's own
    // changes too.
    onMessageThread([this, index, normalisedValue]
                    { plugin->getParameters()[index]->setValueNotifyingHost(normalisedValue); });
}

int HostedPlugin::gestureBegins(int index) const
{
    const std::scoped_lock lock(eventLock);
    return begins[static_cast<size_t>(index)];
}

int HostedPlugin::gestureEnds(int index) const
{
    const std::scoped_lock lock(eventLock);
    return ends[static_cast<size_t>(index)];
}

int HostedPlugin::parameterChanges(int index) const
{
    const std::scoped_lock lock(eventLock);
    return changes[static_cast<size_t>(index)];
}

int HostedPlugin::nonParameterStateChanges() const
{
    const std::scoped_lock lock(eventLock);
    return nonParameterChanges;
}

void HostedPlugin::resetEvents()
{
    const std::scoped_lock lock(eventLock);
    // One lock covers all four resets, so no event is counted between them.
    std::fill(begins.begin(), begins.end(), 0);
    std::fill(ends.begin(), ends.end(), 0);
    std::fill(changes.begin(), changes.end(), 0);
    nonParameterChanges = 0;
}

std::unique_ptr<juce::XmlElement> HostedPlugin::stateDocument() const
{
    // Two layers are undone: the host's state is XML in the framework's binary form, its
    // IComponent child holds base64 text, and the decoded bytes are binary XML again. A layer that
    // is absent or unreadable gives null.
    return onMessageThread(
        [this]() -> std::unique_ptr<juce::XmlElement>
        {
            juce::MemoryBlock hostState;
            plugin->getStateInformation(hostState);
            auto wrapper =
                juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
            if (wrapper == nullptr)
                return nullptr;
            auto* component = wrapper->getChildByName("IComponent");
            if (component == nullptr)
                return nullptr;
            juce::MemoryBlock chunk;
            if (!chunk.fromBase64Encoding(component->getAllSubText()))
                return nullptr;
            return juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
        });
}

float HostedPlugin::stepValue(int pattern, int lane, int step) const
{
    // NaN equals nothing, itself included, so a comparison with an expected value fails when the
    // step is absent.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    auto document = stateDocument();
    if (document == nullptr)
        return nan;
    auto* sequencer = document->getChildByName("Sequencer");
    auto* patternElement = sequencer != nullptr ? sequencer->getChildElement(pattern) : nullptr;
    auto* laneElement = patternElement != nullptr ? patternElement->getChildElement(lane) : nullptr;
    if (laneElement == nullptr)
        return nan;
    // Pattern and lane are positions among the children, but a step is matched by its id: (0, 2,
    // 5) takes the first pattern, its third lane, then the child with id 5, wherever it stands.
    for (auto* stepElement : laneElement->getChildIterator())
        if (stepElement->getIntAttribute("id", -1) == step)
            return static_cast<float>(stepElement->getDoubleAttribute("value"));
    return nan;
}

void HostedPlugin::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float)
{
    const std::scoped_lock lock(eventLock);
    // The vectors hold 64 counts, so changes to parameters from index 64 on are dropped here.
    if (index >= 0 && index < static_cast<int>(changes.size()))
        ++changes[static_cast<size_t>(index)];
}

void HostedPlugin::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details)
{
    const std::scoped_lock lock(eventLock);
    // Other details, such as a new latency, are not counted.
    if (details.nonParameterStateChanged)
        ++nonParameterChanges;
}

void HostedPlugin::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    const std::scoped_lock lock(eventLock);
    if (index >= 0 && index < static_cast<int>(begins.size()))
        ++begins[static_cast<size_t>(index)];
}

void HostedPlugin::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    const std::scoped_lock lock(eventLock);
    // Ends are counted apart from begins, so two begins and one end show a gesture still open.
    if (index >= 0 && index < static_cast<int>(ends.size()))
        ++ends[static_cast<size_t>(index)];
}
} // namespace window_test
