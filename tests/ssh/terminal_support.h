#pragma once

#include "fixtures/sshd_server.h"
#include "ssh/connection_table.h"
#include "ssh/table_connect.h"
#include "ssh/terminal_operations.h"

#include <string>

namespace termwick::testing {

inline ConnectionParams test_user_params(uint16_t port = shared_sshd().port()) {
    return ConnectionParams{"127.0.0.1", port, test_account().user, KeyAuth{test_account().ed25519_key, std::nullopt}};
}

inline Status write_text(SshConnectionTable& table, const std::string& id, const std::string& text) {
    return ssh_table_write(table, id,
                           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace termwick::testing
