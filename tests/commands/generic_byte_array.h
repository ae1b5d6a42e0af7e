#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace termwick::testing {

// What the generic JSON reader makes of a text under the byte-list rule: the reference that the
// fast byte-array reader must agree with.
inline std::optional<std::vector<uint8_t>> generic_byte_array(std::string_view text) {
    // The generic reader takes a NUL for the end of its text: "[1]\0x" would pass.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    for (const auto& element : value) {
        if (element.is_number_unsigned() && element.get<uint64_t>() <= 255) {
            bytes.push_back(static_cast<uint8_t>(element.get<uint64_t>()));
        } else if (element.is_number_integer() && element.get<int64_t>() == 0) {
            bytes.push_back(0);  // "-0"
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

}  // namespace termwick::testing
