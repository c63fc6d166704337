#pragma once

#include "standalone/loop_audio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace morlane
{
// Hands loop audio from the message thread to the audio callback without a
// lock. The callback takes the current audio when a block starts and lets go
// when it ends; audio replaced meanwhile is deleted on the message thread once
// every block that could have taken it has ended (or at once when none runs).
class LoopAudioExchange
{
public:
    LoopAudioExchange() = default;
    ~LoopAudioExchange();
    LoopAudioExchange(const LoopAudioExchange&) = delete;
    LoopAudioExchange& operator=(const LoopAudioExchange&) = delete;

    // Message thread: the audio for the next blocks (null for none).
    void publish(std::unique_ptr<LoopAudio> audio);
    const LoopAudio* published() const noexcept { return owned.get(); }
    // Message thread: deletes replaced audio that no block can be using.
    void collect();
    int retiredCount() const noexcept { return static_cast<int>(retired.size()); }

    // Audio thread, once per callback.
    const LoopAudio* acquire() noexcept;
    void release() noexcept;

private:
    std::atomic<const LoopAudio*> current{nullptr};
    std::atomic<std::uint64_t> blocksStarted{0};
    std::atomic<std::uint64_t> blocksFinished{0};
    std::uint64_t thisBlock = 0; // audio thread

    std::unique_ptr<LoopAudio> owned;
    // Replaced audio, with the count of blocks started when it was replaced.
    std::vector<std::pair<std::unique_ptr<LoopAudio>, std::uint64_t>> retired;

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};
} // namespace morlane
