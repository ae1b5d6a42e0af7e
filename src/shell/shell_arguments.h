#pragma once

#include "shell/shell_call.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace termwick {

// Takes a shell command's arguments by key; the first one that is missing or of the wrong type
// rejects the call with the invalid-arguments text and gives nothing.
class ShellArguments {
public:
    ShellArguments(const nlohmann::json& arguments, ShellCall& call) : arguments_(arguments), call_(call) {}

    std::optional<std::string> text(std::string_view key);
    // A string or null (or absent) for nothing; wrapped once more for the failure.
    std::optional<std::optional<std::string>> optional_text(std::string_view key);
    std::optional<double> number(std::string_view key, double fallback);
    std::optional<bool> flag(std::string_view key, bool fallback);
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key);

private:
    const nlohmann::json* find(std::string_view key) const;
    void refuse(std::string_view key, std::string_view reason);

    const nlohmann::json& arguments_;
    ShellCall& call_;
};

}  // namespace termwick
