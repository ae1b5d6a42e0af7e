#include "common/base64.h"

#include <array>
#include <cstdint>

namespace termwick {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<uint8_t, 256> make_symbol_values() {
    std::array<uint8_t, 256> values{};
    values.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    }
    return values;
}

constexpr std::array<uint8_t, 256> kSymbolValues = make_symbol_values();

bool in_alphabet(char c) { return kSymbolValues[static_cast<uint8_t>(c)] != kNotInAlphabet; }

Failure invalid_byte(char c, std::size_t offset) {
    return Failure{"Invalid byte " + std::to_string(static_cast<uint8_t>(c)) + ", offset " +
                   std::to_string(offset) + "."};
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string text;
    text.reserve(base64_encoded_size(bytes.size()));
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{s[i]} << 16) | (uint32_t{s[i + 1]} << 8) | s[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const uint32_t group = (uint32_t{s[i]} << 16) | (rest == 2 ? uint32_t{s[i + 1]} << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

Result<std::string> base64_decode(std::string_view text) {
    const std::size_t length = text.size();
    if (length % 4 == 1) {
        const char last = text.back();
        if (in_alphabet(last) || last == '=') {
            return Failure{"Encoded text cannot have a 6-bit remainder."};
        }
        return invalid_byte(last, length - 1);
    }

    // Data ends at the first "="; only "=" may follow it, and it may stand only after at least
    // two data characters of its group.
    std::size_t data_length = length;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '=') {
            if (data_length == length) {
                data_length = i;
                if (i % 4 < 2) {
                    return invalid_byte(c, i);
                }
            }
            continue;
        }
        if (!in_alphabet(c)) {
            return invalid_byte(c, i);
        }
        if (data_length != length) {
            return invalid_byte('=', data_length);
        }
    }

    const std::size_t padding = length - data_length;
    const std::size_t needed_padding = (4 - data_length % 4) % 4;
    if (length % 4 != 0 || padding != needed_padding) {
        return Failure{"Invalid padding"};
    }

    if (data_length % 4 != 0) {
        // The low bits of the last symbol that carry no data: 4 after two symbols, 2 after three.
        const std::size_t last = data_length - 1;
        const uint8_t unused_mask = data_length % 4 == 2 ? 0x0F : 0x03;
        if ((kSymbolValues[static_cast<uint8_t>(text[last])] & unused_mask) != 0) {
            return Failure{"Invalid last symbol " + std::to_string(static_cast<uint8_t>(text[last])) +
                           ", offset " + std::to_string(last) + "."};
        }
    }

    std::string bytes;
    bytes.reserve(data_length / 4 * 3 + 2);
    uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data_length; ++i) {
        group = (group << 6) | kSymbolValues[static_cast<uint8_t>(text[i])];
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

}  // namespace termwick
