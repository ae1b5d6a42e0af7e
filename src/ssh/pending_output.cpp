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

void PendingOutput::wait_below(std::size_t limit) {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return bytes_ < limit; });
}

}  // namespace termwick
