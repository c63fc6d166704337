// The host's values as a format's audio call takes them: the engine hears them at once,
// the window's controls (through the parameters' listeners) when the window's turn of
// the host's loop flushes them, and nothing takes them for an edit of the plug-in's.

#include "engine/parameter_table.h"
#include "plugin/shell/host_parameter_feed.h"
#include "plugin/shell/processor.h"
#include "support/engine/realtime_detector.h"
#include "ui/parameter_attachment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using morlane::HostParameterFeed;

struct Heard : morlane::Morlane_ParameterListener
{
    void parameterChanged(juce::RangedAudioParameter*, float plainValue) override { values.push_back(plainValue); }
    std::vector<float> values;
};

// What the processor's listeners (a format's controller) are told, and whether as the host's.
struct ProcessorListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override
    {
        (HostParameterFeed::isFromHost() ? fromHost : ownEdits)++;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    int fromHost = 0, ownEdits = 0;
};

TEST(HostParameterFeed, TheEngineHearsAtOnceTheListenersAtTheFlushAsTheHosts)
{
    MorlaneTemplateAudioProcessor processor;
    HostParameterFeed feed(processor.parameters);
    const auto depth = morlane::kDepthIndex;
    morlane::Morlane_ParameterAttachment attachment(processor.parameters, morlane::kParameter_EnvelopeDepth);
    Heard heard;
    attachment.setListener(&heard);
    ProcessorListener host;
    processor.addListener(&host);

    std::thread audio(
        [&]
        {
            const morlane::test::WatchedRegion region;
            feed.setFromAudioThread(depth, 0.25f);
            feed.setFromAudioThread(depth, 0.75f);
            EXPECT_EQ(region.counts().allocations, 0);
            EXPECT_EQ(region.counts().locks, 0);
        });
    audio.join();
    EXPECT_EQ(processor.parameters.getRawParameterValue(morlane::kParameter_EnvelopeDepth)->load(), 150.0f);
    EXPECT_EQ(heard.values.size(), 1u) << "only the value at setListener until the flush";

    feed.flush();
    ASSERT_EQ(heard.values.size(), 2u);
    EXPECT_EQ(heard.values.back(), 150.0f);
    EXPECT_EQ(host.fromHost, 1);
    feed.flush();
    EXPECT_EQ(heard.values.size(), 2u) << "told once";

    // What the window itself writes is the plug-in's own edit.
    attachment.setPlainValue(40.0f);
    EXPECT_EQ(host.ownEdits, 1);
    EXPECT_FALSE(HostParameterFeed::isFromHost());
    processor.removeListener(&host);
}
} // namespace
