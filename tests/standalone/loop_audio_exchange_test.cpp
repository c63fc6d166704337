#include "standalone/loop_audio_exchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using morlane::LoopAudio;
using morlane::LoopAudioExchange;

std::unique_ptr<LoopAudio> tagged(float tag)
{
    auto audio = std::make_unique<LoopAudio>();
    audio->samples.setSize(2, 64);
    audio->samples.clear();
    audio->samples.setSample(0, 0, tag);
    audio->sampleRate = 48000.0;
    return audio;
}

TEST(LoopAudioExchange, ReplacedAudioLivesUntilTheBlockHoldingItEnds)
{
    LoopAudioExchange exchange;
    exchange.publish(tagged(1.0f));
    EXPECT_EQ(exchange.retiredCount(), 0);

    const LoopAudio* held = exchange.acquire();
    ASSERT_NE(held, nullptr);
    exchange.publish(tagged(2.0f));
    // The block that took the first audio is still running.
    EXPECT_EQ(exchange.retiredCount(), 1);
    EXPECT_EQ(held->samples.getSample(0, 0), 1.0f);
    exchange.release();
    exchange.collect();
    EXPECT_EQ(exchange.retiredCount(), 0);

    const LoopAudio* next = exchange.acquire();
    EXPECT_EQ(next->samples.getSample(0, 0), 2.0f);
    exchange.release();
    // With no block running, replaced audio goes at once.
    exchange.publish(nullptr);
    EXPECT_EQ(exchange.retiredCount(), 0);
    EXPECT_EQ(exchange.acquire(), nullptr);
    exchange.release();
}

// The audio thread keeps reading whatever it took while the message thread
// swaps audio as fast as it can (the sanitizer builds see any use after free).
TEST(LoopAudioExchange, AudioThreadNeverSeesFreedAudio)
{
    LoopAudioExchange exchange;
    exchange.publish(tagged(0.0f));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                const LoopAudio* held = exchange.acquire();
                if (held != nullptr)
                {
                    const float tag = held->samples.getSample(0, 0);
                    for (int i = 0; i < 200; ++i)
                        if (held->samples.getSample(0, 0) != tag || held->samples.getNumSamples() != 64)
                            bad.fetch_add(1);
                }
                exchange.release();
            }
        });
    for (int i = 1; i <= 3000; ++i)
    {
        exchange.publish(tagged(static_cast<float>(i)));
        if (i % 7 == 0)
            exchange.collect();
    }
    stop.store(true);
    audio.join();
    exchange.collect();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(exchange.retiredCount(), 0);
}
} // namespace
