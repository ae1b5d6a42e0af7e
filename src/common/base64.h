#pragma once

#include "common/result.h"

#include <string>
#include <string_view>

namespace termwick {

// Standard base64 (RFC 4648 alphabet) with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

// The length of base64_encode's text for this many bytes.
constexpr std::size_t base64_encoded_size(std::size_t byte_count) { return (byte_count + 2) / 3 * 4; }

// Accepts only the canonical padded form. The failure text names the first fault found:
// the length first, then each character from the start, then the padding, then the last symbol.
Result<std::string> base64_decode(std::string_view text);

}  // namespace termwick
