#include "ssh/known_hosts_line.h"

#include "common/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace termwick {
namespace {

struct KeyType {
    std::string_view name;
    int fields;  // length-prefixed fields of its key, the type's name first
};

constexpr std::array<KeyType, 6> kKeyTypes = {{
    {"ssh-ed25519", 2},
    {"ecdsa-sha2-nistp256", 3},
    {"ecdsa-sha2-nistp384", 3},
    {"ecdsa-sha2-nistp521", 3},
    {"ssh-rsa", 3},
    {"ssh-dss", 5},
}};

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

// Whether the key is exactly `type.fields` length-prefixed fields, the first the type's name.
bool is_whole_key(std::string_view key, const KeyType& type) {
    int fields = 0;
    std::size_t at = 0;
    while (at < key.size()) {
        if (key.size() - at < 4) {
            return false;
        }
        const uint32_t length = (uint32_t{static_cast<uint8_t>(key[at])} << 24) |
                                (uint32_t{static_cast<uint8_t>(key[at + 1])} << 16) |
                                (uint32_t{static_cast<uint8_t>(key[at + 2])} << 8) |
                                uint32_t{static_cast<uint8_t>(key[at + 3])};
        at += 4;
        if (length > key.size() - at) {
            return false;
        }
        if (fields == 0 && key.substr(at, length) != type.name) {
            return false;
        }
        at += length;
        ++fields;
    }
    return fields == type.fields;
}

}  // namespace

bool is_whole_host_entry(std::string_view line) {
    const auto words = words_of(line);
    if (words.size() < 3 || words[0].starts_with('#') || words[0].starts_with('@')) {
        return false;
    }
    for (const KeyType& type : kKeyTypes) {
        if (words[1] == type.name) {
            const auto key = base64_decode(words[2]);
            return key.ok() && is_whole_key(key.value(), type);
        }
    }
    return false;
}

}  // namespace termwick
