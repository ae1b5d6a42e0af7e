#pragma once

#include <cstdint>
#include <optional>

namespace termwick {

// The memory the system could give to programs now without swapping (MemAvailable of
// /proc/meminfo), in bytes; nothing when it cannot be read.
std::optional<uint64_t> available_memory_bytes();

}  // namespace termwick
