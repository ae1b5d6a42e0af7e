#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace termwick {

// One page command's arguments: the argument object's JSON text and, when the page sent a byte
// argument apart from the text as raw bytes, that argument's key and bytes. The raw bytes stand
// for the key's value in place of a JSON array; they are borrowed for the call.
struct CommandInput {
    std::string_view arguments_json;
    std::string_view bytes_key = {};
    std::span<const uint8_t> bytes = {};
};

}  // namespace termwick
