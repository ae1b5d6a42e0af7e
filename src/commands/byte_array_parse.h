#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace termwick {

// Reads a JSON array whose every element is an integer from 0 to 255 (no fraction, no
// exponent), as the generic JSON reader would accept it; nothing for any other text.
// One pass to count the elements, one to read them: no JSON value per byte.
std::optional<std::vector<uint8_t>> parse_byte_array_json(std::string_view text);

}  // namespace termwick
