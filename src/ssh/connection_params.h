#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace termwick {

struct PasswordAuth {
    std::string password;
};

struct KeyAuth {
    std::string key_path;
    std::optional<std::string> passphrase;
};

using AuthMethod = std::variant<PasswordAuth, KeyAuth>;

struct ConnectionParams {
    std::string host;
    uint16_t port = 22;
    std::string username;
    AuthMethod auth;
};

}  // namespace termwick
