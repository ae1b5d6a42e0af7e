#include "ssh/pending_output.h"

namespace termwick {

std::function<void()> PendingOutput::add(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        bytes_ += bytes;
    }
    return [self = shared_from_this(), bytes] {
        {
            std::lock_guard lock(self->mutex_);
            self->bytes_ -= bytes;
        }
        self->drained_.notify_all();
    };
}

bool PendingOutput::wait_below(std::size_t limit, std::chrono::milliseconds longest) {
    std::unique_lock lock(mutex_);
    return drained_.wait_for(lock, longest, [&] { return bytes_ < limit; });
}

}  // namespace termwick
