#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace termwick {

// The most bytes of one file that a whole-file transfer may hold in memory, and of a read's answer
// built from them: a quarter of the memory available, as the bytes are held again on their way to
// the page, and never more than 4 GiB however much is free. The cap alone when the available memory is unknown.
uint64_t whole_file_bound(std::optional<uint64_t> available_memory);

// The bound for the memory available now.
uint64_t whole_file_bound();

// "the file is larger than N bytes"
std::string file_too_large_text(uint64_t bound);

// "the file's text would be larger than N bytes": the file's answer to a read, its text as JSON or
// its base64, would pass the bound.
std::string answer_too_large_text(uint64_t bound);

}  // namespace termwick
