#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// A JSON string; invalid UTF-8 is replaced rather than refused.
std::string json_string(std::string_view text);

// A JSON array of the bytes' values.
std::string json_byte_array(const std::vector<uint8_t>& bytes);

// A JSON array of the items, each written by `serialize`.
template <class Item, class Serialize>
std::string json_array(const std::vector<Item>& items, Serialize serialize) {
    std::string out = "[";
    for (const Item& item : items) {
        if (out.size() > 1) {
            out += ',';
        }
        out += serialize(item);
    }
    out += ']';
    return out;
}

}  // namespace termwick
