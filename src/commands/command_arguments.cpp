#include "commands/command_arguments.h"

#include "commands/byte_array_parse.h"

#include <nlohmann/json.hpp>

namespace termwick {
namespace {

constexpr std::size_t kShownValueLength = 40;  // characters of a refused value in the reason

Failure missing() { return Failure{"missing required key"}; }

// "invalid type: string \"abc\", expected a boolean"
Failure wrong_type(const nlohmann::json& value, std::string_view expected) {
    std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > kShownValueLength) {
        shown = shown.substr(0, kShownValueLength) + "...";
    }
    return Failure{"invalid value: " + std::string(value.type_name()) + " " + shown + ", expected " +
                   std::string(expected)};
}

Result<nlohmann::json> decode(std::string_view text) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return Failure{"invalid JSON value"};
    }
    return value;
}

}  // namespace

CommandArguments::CommandArguments(const CommandInput& input)
    : members_(split_json_object(input.arguments_json)), bytes_key_(input.bytes_key), bytes_(input.bytes) {}

Result<std::optional<std::string_view>> CommandArguments::find(std::string_view key) const {
    if (!members_.ok()) {
        return Failure{members_.error()};
    }
    std::optional<std::string_view> found;
    for (const JsonMember& member : members_.value()) {
        if (member.key == key) {
            found = member.value;
        }
    }
    return found;
}

Result<std::optional<nlohmann::json>> CommandArguments::value_of(std::string_view key) const {
    auto found = find(key);
    if (!found.ok()) {
        return found.failure();
    }
    if (!found.value()) {
        return std::optional<nlohmann::json>();
    }
    auto value = decode(*found.value());
    if (!value.ok()) {
        return value.failure();
    }
    return std::optional<nlohmann::json>(std::move(value.value()));
}

Result<std::string> CommandArguments::text(std::string_view key) const {
    auto value = value_of(key);
    if (!value.ok()) {
        return value.failure();
    }
    if (!value.value()) {
        return missing();
    }
    if (!value.value()->is_string()) {
        return wrong_type(*value.value(), "a string");
    }
    return value.value()->get<std::string>();
}

Result<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) const {
    auto value = value_of(key);
    if (!value.ok()) {
        return value.failure();
    }
    if (!value.value() || value.value()->is_null()) {
        return std::optional<std::string>();
    }
    if (!value.value()->is_string()) {
        return wrong_type(*value.value(), "a string or null");
    }
    return std::optional<std::string>(value.value()->get<std::string>());
}

Result<bool> CommandArguments::boolean(std::string_view key) const {
    auto value = value_of(key);
    if (!value.ok()) {
        return value.failure();
    }
    if (!value.value()) {
        return missing();
    }
    if (!value.value()->is_boolean()) {
        return wrong_type(*value.value(), "a boolean");
    }
    return value.value()->get<bool>();
}

Result<uint64_t> CommandArguments::unsigned_integer(std::string_view key, uint64_t max,
                                                    std::string_view type) const {
    auto value = value_of(key);
    if (!value.ok()) {
        return value.failure();
    }
    if (!value.value()) {
        return missing();
    }
    const nlohmann::json& number = *value.value();
    if (number.is_number_unsigned() && number.get<uint64_t>() <= max) {
        return number.get<uint64_t>();
    }
    // "-0" reads as a signed zero.
    if (number.is_number_integer() && number.get<int64_t>() == 0) {
        return uint64_t{0};
    }
    return wrong_type(number, type);
}

Result<uint16_t> CommandArguments::u16(std::string_view key) const {
    auto value = unsigned_integer(key, UINT16_MAX, "an integer from 0 to 65535");
    if (!value.ok()) {
        return Failure{value.error()};
    }
    return static_cast<uint16_t>(value.value());
}

Result<uint32_t> CommandArguments::u32(std::string_view key) const {
    auto value = unsigned_integer(key, UINT32_MAX, "an integer from 0 to 4294967295");
    if (!value.ok()) {
        return Failure{value.error()};
    }
    return static_cast<uint32_t>(value.value());
}

Result<std::optional<uint64_t>> CommandArguments::optional_u64(std::string_view key) const {
    auto value = value_of(key);
    if (!value.ok()) {
        return value.failure();
    }
    if (!value.value() || value.value()->is_null()) {
        return std::optional<uint64_t>();
    }
    auto number = unsigned_integer(key, UINT64_MAX, "an integer from 0 to 18446744073709551615 or null");
    if (!number.ok()) {
        return number.failure();
    }
    return std::optional<uint64_t>(number.value());
}

Result<std::vector<uint8_t>> CommandArguments::bytes(std::string_view key) const {
    if (!members_.ok()) {
        return Failure{members_.error()};
    }
    if (bytes_ != nullptr && key == bytes_key_) {
        return std::move(*bytes_);
    }
    auto found = find(key);
    if (!found.ok()) {
        return Failure{found.error()};
    }
    if (!found.value()) {
        return missing();
    }
    if (auto bytes = parse_byte_array_json(*found.value())) {
        return std::move(*bytes);
    }
    const std::string_view text = *found.value();
    if (text.front() == '[') {
        return Failure{"invalid value: an array with an element that is not an integer from 0 to 255"};
    }
    auto value = decode(text);
    if (!value.ok()) {
        return Failure{value.error()};
    }
    return wrong_type(value.value(), "an array of integers from 0 to 255");
}

}  // namespace termwick
