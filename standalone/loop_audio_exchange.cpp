#include "standalone/loop_audio_exchange.h"

#include <algorithm>

namespace morlane
{
LoopAudioExchange::~LoopAudioExchange() = default;

void LoopAudioExchange::publish(std::unique_ptr<LoopAudio> audio)
{
    current.store(audio.get());
    // A block that took the old audio started before the store above, so it is
    // counted here; once that many blocks have finished, none holds it.
    const auto started = blocksStarted.load();
    retired.emplace_back(std::move(owned), started);
    owned = std::move(audio);
    collect();
}

void LoopAudioExchange::collect()
{
    const auto finished = blocksFinished.load();
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [finished](const auto& entry) { return entry.second <= finished; }),
                  retired.end());
}

const LoopAudio* LoopAudioExchange::acquire() noexcept
{
    thisBlock = blocksStarted.fetch_add(1) + 1;
    return current.load();
}

void LoopAudioExchange::release() noexcept
{
    blocksFinished.store(thisBlock);
}
} // namespace morlane
