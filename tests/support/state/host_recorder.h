#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <mutex>

namespace testing_support
{
// Watches a processor as a host does and logs what the host would see, one
// token per event: "+ID" a gesture begins, "=ID" a value is set, "-ID" a
// gesture ends. A gesture end without an open begin, or a second begin while
// one is open, is logged as "!-ID" or "!+ID". Thread-safe: host automation
// from another thread is logged too.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder(juce::AudioProcessor& watched) : processor(watched) { processor.addListener(this); }
    ~HostRecorder() override { processor.removeListener(this); }

    juce::String log() const
    {
        const std::scoped_lock lock(mutex);
        return tokens.joinIntoString(" ");
    }
    void clear()
    {
        const std::scoped_lock lock(mutex);
        tokens.clear();
    }
    // Gestures still open, as the host would see them now.
    int openGestures() const
    {
        const std::scoped_lock lock(mutex);
        int open = 0;
        for (const auto& [index, isOpen] : gestureOpen)
            open += isOpen ? 1 : 0;
        return open;
    }

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { add("=", index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        const std::scoped_lock lock(mutex);
        tokens.add((gestureOpen[index] ? "!+" : "+") + idOf(index));
        gestureOpen[index] = true;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        const std::scoped_lock lock(mutex);
        tokens.add((gestureOpen[index] ? "-" : "!-") + idOf(index));
        gestureOpen[index] = false;
    }

private:
    juce::String idOf(int index) const
    {
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*>(processor.getParameters()[index]))
            return withID->getParameterID();
        return juce::String(index);
    }
    void add(const char* kind, int index)
    {
        const std::scoped_lock lock(mutex);
        tokens.add(kind + idOf(index));
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    juce::StringArray tokens;
    std::map<int, bool> gestureOpen;
};
} // namespace testing_support
