#include "shell/shell_arguments.h"

#include "commands/byte_array_parse.h"
#include "commands/shell_texts.h"

namespace termwick {

std::optional<std::string_view> ShellArguments::find_text(std::string_view key) const {
    std::optional<std::string_view> found;
    for (const JsonMember& member : input_.members) {
        if (member.key == key) {
            found = member.value;
        }
    }
    return found;
}

const nlohmann::json* ShellArguments::find(std::string_view key) {
    const auto text = find_text(key);
    if (!text) {
        return nullptr;
    }
    value_ = nlohmann::json::parse(*text, nullptr, false);
    return &value_;
}

void ShellArguments::refuse(std::string_view key, std::string_view reason) {
    call_.answer->reject(invalid_arguments_text(call_.command, key, reason));
}

std::optional<std::string> ShellArguments::text(std::string_view key) {
    const auto* value = find(key);
    if (value == nullptr) {
        refuse(key, "missing key");
        return std::nullopt;
    }
    if (!value->is_string()) {
        refuse(key, "expected a string");
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::optional<std::string>> ShellArguments::optional_text(std::string_view key) {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>{};
    }
    if (!value->is_string()) {
        refuse(key, "expected a string or null");
        return std::nullopt;
    }
    return std::optional<std::string>{value->get<std::string>()};
}

std::optional<double> ShellArguments::number(std::string_view key, double fallback, double largest) {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) {
        return fallback;
    }
    // Written so that a value that is not a number in range fails it, infinity included.
    if (!value->is_number() || !(value->get<double>() >= 0 && value->get<double>() <= largest)) {
        refuse(key, "expected a number from 0 to " + std::to_string(static_cast<long long>(largest)));
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<bool> ShellArguments::flag(std::string_view key, bool fallback) {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) {
        return fallback;
    }
    if (!value->is_boolean()) {
        refuse(key, "expected a boolean");
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<std::span<const uint8_t>> ShellArguments::bytes(std::string_view key) {
    if (input_.bytes != nullptr && key == input_.bytes_key) {
        return std::span<const uint8_t>(*input_.bytes);
    }
    const auto text = find_text(key);
    if (!text) {
        refuse(key, "missing key");
        return std::nullopt;
    }
    auto read = parse_byte_array_json(*text);
    if (!read) {
        refuse(key, text->starts_with('[') ? "expected an array of integers from 0 to 255" : "expected an array of bytes");
        return std::nullopt;
    }
    read_bytes_ = std::move(*read);
    return std::span<const uint8_t>(read_bytes_);
}

}  // namespace termwick
