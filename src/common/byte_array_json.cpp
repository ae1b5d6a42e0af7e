#include "common/byte_array_json.h"

#include <array>
#include <cstring>

namespace termwick {
namespace {

// Each byte's decimal digits followed by a comma, and how many characters that is.
struct ByteText {
    std::array<char, 4> chars;
    uint8_t length;
};

constexpr std::array<ByteText, 256> make_byte_texts() {
    std::array<ByteText, 256> texts{};
    for (unsigned value = 0; value < 256; ++value) {
        ByteText& text = texts[value];
        uint8_t n = 0;
        if (value >= 100) {
            text.chars[n++] = static_cast<char>('0' + value / 100);
        }
        if (value >= 10) {
            text.chars[n++] = static_cast<char>('0' + value / 10 % 10);
        }
        text.chars[n++] = static_cast<char>('0' + value % 10);
        text.chars[n++] = ',';
        text.length = n;
    }
    return texts;
}

constexpr std::array<ByteText, 256> kByteTexts = make_byte_texts();

// "255," is the longest element.
constexpr std::size_t kMaxCharsPerByte = 4;

}  // namespace

void append_byte_array_json(std::string& out, const uint8_t* bytes, std::size_t count) {
    // The exact length first, so a large array's text takes no memory beyond its own.
    std::size_t length = 2;
    for (std::size_t i = 0; i < count; ++i) {
        length += kByteTexts[bytes[i]].length;
    }
    const std::size_t start = out.size();
    // Room for the last element's four-character copy, cut off below.
    out.resize(start + length + kMaxCharsPerByte);
    char* cursor = out.data() + start;
    *cursor++ = '[';
    for (std::size_t i = 0; i < count; ++i) {
        const ByteText& text = kByteTexts[bytes[i]];
        // Copying all four characters is cheaper than copying exactly `length`; the extra ones
        // are overwritten by the next element or cut off below.
        std::memcpy(cursor, text.chars.data(), kMaxCharsPerByte);
        cursor += text.length;
    }
    if (count > 0) {
        --cursor;  // the last element's comma
    }
    *cursor++ = ']';
    out.resize(static_cast<std::size_t>(cursor - out.data()));
}

}  // namespace termwick
