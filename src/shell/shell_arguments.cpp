#include "shell/shell_arguments.h"

#include "commands/shell_texts.h"

namespace termwick {

const nlohmann::json* ShellArguments::find(std::string_view key) const {
    const auto found = arguments_.find(key);
    return found == arguments_.end() ? nullptr : &*found;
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

std::optional<double> ShellArguments::number(std::string_view key, double fallback) {
    const auto* value = find(key);
    if (value == nullptr || value->is_null()) {
        return fallback;
    }
    if (!value->is_number() || value->get<double>() < 0) {
        refuse(key, "expected a number, not negative");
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

std::optional<std::vector<std::uint8_t>> ShellArguments::bytes(std::string_view key) {
    const auto* value = find(key);
    if (value == nullptr) {
        refuse(key, "missing key");
        return std::nullopt;
    }
    if (!value->is_array()) {
        refuse(key, "expected an array of bytes");
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const auto& element : *value) {
        if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) {
            refuse(key, "expected an array of integers from 0 to 255");
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    }
    return bytes;
}

}  // namespace termwick
