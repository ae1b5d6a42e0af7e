#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace termwick {

// The bytes of one connection's events that are handed over and not yet delivered.
class PendingOutput : public std::enable_shared_from_this<PendingOutput> {
public:
    // Counts an event of `bytes`; the answer, called once when the event is delivered, takes it off.
    std::function<void()> add(std::size_t bytes);
    // Waits until fewer than `limit` bytes are pending.
    void wait_below(std::size_t limit);

private:
    std::mutex mutex_;
    std::condition_variable drained_;
    std::size_t bytes_ = 0;
};

}  // namespace termwick
