#pragma once

#include "ssh/connection_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace termwick {

// A snapshot of one terminal connection for listing; nothing of its authentication.
struct ConnectionInfo {
    std::string id;
    std::string host;
    uint16_t port = 0;
    std::string username;
    bool connected = false;
};

// Takes the connection's own lock for the copy.
ConnectionInfo build_connection_info(const std::string& id, SshConnection& connection);

// Every stored connection, in the table's own order.
std::vector<ConnectionInfo> ssh_table_list_connections(SshConnectionTable& table);

// {"id":...,"host":...,"port":...,"username":...,"connected":...}, keys in this order.
std::string serialize_connection_info(const ConnectionInfo& info);

}  // namespace termwick
