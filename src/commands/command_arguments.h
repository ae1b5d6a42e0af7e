#pragma once

#include "commands/command_input.h"
#include "commands/json_members.h"
#include "common/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// The argument object of one page command, each argument converted by its type when asked
// for. A failure text is the reason alone; the caller names the key and the command.
class CommandArguments {
public:
    explicit CommandArguments(std::string_view json) : CommandArguments(CommandInput{json}) {}
    explicit CommandArguments(const CommandInput& input);

    Result<std::string> text(std::string_view key) const;
    // Null and an absent key both give no value.
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    Result<uint16_t> u16(std::string_view key) const;
    Result<uint32_t> u32(std::string_view key) const;
    // Null and an absent key both give no value.
    Result<std::optional<uint64_t>> optional_u64(std::string_view key) const;
    // Raw bytes that came beside the text for this key are taken over, once.
    Result<std::vector<uint8_t>> bytes(std::string_view key) const;

private:
    // The value's text; nothing when the key is absent. The last of repeated keys counts.
    Result<std::optional<std::string_view>> find(std::string_view key) const;
    // The decoded value; nothing when the key is absent.
    Result<std::optional<nlohmann::json>> value_of(std::string_view key) const;
    Result<uint64_t> unsigned_integer(std::string_view key, uint64_t max, std::string_view type) const;

    Result<std::vector<JsonMember>> members_;
    std::string_view bytes_key_;
    std::vector<uint8_t>* bytes_;
};

}  // namespace termwick
