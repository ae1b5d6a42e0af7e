#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace termwick {

// The bytes of one connection's output that are handed over and not yet written by the pages.
class PendingOutput : public std::enable_shared_from_this<PendingOutput> {
public:
    // Counts `bytes`; the answer, called once when they are written, takes them off.
    std::function<void()> add(std::size_t bytes);
    // Waits until fewer than `limit` bytes are pending, at most `longest`; whether they are.
    bool wait_below(std::size_t limit, std::chrono::milliseconds longest);

private:
    std::mutex mutex_;
    std::condition_variable drained_;
    std::size_t bytes_ = 0;
};

}  // namespace termwick
