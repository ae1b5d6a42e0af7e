#pragma once

#include <cstdint>
#include <vector>
#include <string_view>

namespace termwick {

// One page command's arguments: the argument object's JSON text and, when the page sent a byte
// argument apart from the text as raw bytes, that argument's key and bytes. The raw bytes stand
// for the key's value in place of a JSON array; the command that reads them takes them over.
struct CommandInput {
    std::string_view arguments_json;
    std::string_view bytes_key = {};
    std::vector<uint8_t>* bytes = nullptr;
};

}  // namespace termwick
