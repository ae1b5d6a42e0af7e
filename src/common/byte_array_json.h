#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace termwick {

// Appends the bytes as a JSON array of their decimal values, without spaces: [104,105].
void append_byte_array_json(std::string& out, const uint8_t* bytes, std::size_t count);

}  // namespace termwick
