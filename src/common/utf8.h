#pragma once

#include <string_view>

namespace termwick {

// Whether the bytes are well-formed UTF-8 (no surrogates, no over-long forms).
bool is_valid_utf8(std::string_view bytes);

// Byte length of the character that starts the text: 1 for a byte that starts no valid character.
std::size_t first_character_length(std::string_view text);

}  // namespace termwick

#include <string>

namespace termwick {

// The bytes as UTF-8 text: each maximal invalid subsequence becomes one U+FFFD.
std::string repair_utf8(std::string_view bytes);

// The byte length of `repair_utf8(bytes)`, found without making it.
std::size_t repaired_utf8_size(std::string_view bytes);

}  // namespace termwick
