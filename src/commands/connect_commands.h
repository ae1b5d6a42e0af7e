#pragma once

#include "common/result.h"
#include "common/shell_handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace termwick {

struct ConnectArguments {
    std::string host;
    uint16_t port = 0;
    std::string username;
    std::string auth_type;
    std::optional<std::string> password;
    std::optional<std::string> key_path;
    std::optional<std::string> passphrase;
};

// Opens a terminal connection and starts its output reader, which emits through `shell`;
// answers the new connection id once the reader runs.
Result<std::string> ssh_connect(std::shared_ptr<ShellHandle> shell, ConnectArguments arguments);

// Opens a file session under any id text; keeps nothing of the credentials.
Status sftp_connect(const std::string& connection_id, ConnectArguments arguments);

}  // namespace termwick
