#pragma once

#include "shell/shell_call.h"
#include "shell/shell_plugin.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace termwick {

// Takes a shell command's arguments by key, each decoded only when asked for; the first one that
// is missing or of the wrong type rejects the call with the invalid-arguments text and gives
// nothing.
class ShellArguments {
public:
    ShellArguments(const ShellInput& input, ShellCall& call) : input_(input), call_(call) {}

    std::optional<std::string> text(std::string_view key);
    // A string or null (or absent) for nothing; wrapped once more for the failure.
    std::optional<std::optional<std::string>> optional_text(std::string_view key);
    // A number from 0 to `largest`; null or an absent key give the fallback.
    std::optional<double> number(std::string_view key, double fallback, double largest);
    std::optional<bool> flag(std::string_view key, bool fallback);
    // The raw bytes beside the text, or the key's JSON array read without a JSON value per byte;
    // valid while these arguments are.
    std::optional<std::span<const uint8_t>> bytes(std::string_view key);

private:
    // The member's value text; nothing when the key is absent. The last of repeated keys counts.
    std::optional<std::string_view> find_text(std::string_view key) const;
    // The decoded value (a discarded one when it is no JSON); null when the key is absent.
    const nlohmann::json* find(std::string_view key);
    void refuse(std::string_view key, std::string_view reason);

    const ShellInput& input_;
    ShellCall& call_;
    nlohmann::json value_;
    std::vector<uint8_t> read_bytes_;
};

}  // namespace termwick
