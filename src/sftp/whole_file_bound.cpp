#include "sftp/whole_file_bound.h"

#include "platform/available_memory.h"

#include <algorithm>

namespace termwick {
namespace {

constexpr uint64_t kWholeFileCap = uint64_t{4} * 1024 * 1024 * 1024;
constexpr uint64_t kShareOfAvailable = 4;

}  // namespace

uint64_t whole_file_bound(std::optional<uint64_t> available_memory) {
    if (!available_memory) {
        return kWholeFileCap;
    }
    return std::min(kWholeFileCap, *available_memory / kShareOfAvailable);
}

uint64_t whole_file_bound() { return whole_file_bound(available_memory_bytes()); }

std::string file_too_large_text(uint64_t bound) {
    return "the file is larger than " + std::to_string(bound) + " bytes";
}

std::string answer_too_large_text(uint64_t bound) {
    return "the file's text would be larger than " + std::to_string(bound) + " bytes";
}

}  // namespace termwick
