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

std::string repair_utf8(std::string_view bytes) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    std::string text;
    text.reserve(bytes.size());
    int64_t valid_start = 0;
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            text.append(bytes.data() + valid_start, static_cast<std::size_t>(start - valid_start));
            text += replacement;
            valid_start = i;
        }
    }
    text.append(bytes.data() + valid_start, static_cast<std::size_t>(length - valid_start));
    return text;
}

}  // namespace termwick
