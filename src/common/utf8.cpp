#include "common/utf8.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace termwick {

bool is_valid_utf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::size_t first_character_length(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(s, i, static_cast<int32_t>(text.size()), c);
    return c < 0 ? 1 : static_cast<std::size_t>(i);
}

}  // namespace termwick

namespace termwick {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Calls `on_invalid(start, end)` for each maximal invalid subsequence, in order.
template <class OnInvalid>
void for_each_invalid_subsequence(std::string_view bytes, OnInvalid on_invalid) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            on_invalid(static_cast<std::size_t>(start), static_cast<std::size_t>(i));
        }
    }
}

}  // namespace

std::size_t repaired_utf8_size(std::string_view bytes) {
    std::size_t size = bytes.size();
    for_each_invalid_subsequence(bytes, [&](std::size_t start, std::size_t end) {
        size = size - (end - start) + kReplacement.size();
    });
    return size;
}

std::string repair_utf8(std::string_view bytes) {
    std::string text;
    // Replacements make the text up to three times the bytes: grown, it would hold more.
    text.reserve(repaired_utf8_size(bytes));
    std::size_t valid_start = 0;
    for_each_invalid_subsequence(bytes, [&](std::size_t start, std::size_t end) {
        text.append(bytes.substr(valid_start, start - valid_start));
        text += kReplacement;
        valid_start = end;
    });
    text.append(bytes.substr(valid_start));
    return text;
}

}  // namespace termwick
