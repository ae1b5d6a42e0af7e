#include "commands/byte_array_parse.h"

#include <algorithm>

namespace termwick {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(const char*& p, const char* end) {
    while (p < end && is_space(*p)) {
        ++p;
    }
}

// One element at p; false when it is no integer from 0 to 255.
bool read_byte(const char*& p, const char* end, uint8_t& value) {
    if (p < end && *p == '-') {
        // "-0" is the integer zero; every other negative is out of range.
        ++p;
        if (p >= end || *p != '0') {
            return false;
        }
    }
    if (p >= end || !is_digit(*p)) {
        return false;
    }
    unsigned number = 0;
    if (*p == '0') {
        ++p;
    } else {
        int digits = 0;
        while (p < end && is_digit(*p)) {
            if (++digits > 3) {
                return false;
            }
            number = number * 10 + static_cast<unsigned>(*p - '0');
            ++p;
        }
        if (number > 255) {
            return false;
        }
    }
    // A fraction or an exponent makes a floating-point number, and a digit after a leading zero
    // is no JSON at all.
    if (p < end && (*p == '.' || *p == 'e' || *p == 'E' || is_digit(*p))) {
        return false;
    }
    value = static_cast<uint8_t>(number);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> parse_byte_array_json(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    skip_space(p, end);
    if (p >= end || *p != '[') {
        return std::nullopt;
    }
    ++p;
    skip_space(p, end);
    std::vector<uint8_t> bytes;
    if (p < end && *p == ']') {
        ++p;
    } else {
        bytes.reserve(static_cast<std::size_t>(std::count(p, end, ',')) + 1);
        for (;;) {
            uint8_t value = 0;
            if (!read_byte(p, end, value)) {
                return std::nullopt;
            }
            bytes.push_back(value);
            skip_space(p, end);
            if (p < end && *p == ',') {
                ++p;
                skip_space(p, end);
                continue;
            }
            if (p < end && *p == ']') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skip_space(p, end);
    if (p != end) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace termwick
