#include "ssh/connection_info.h"

#include <nlohmann/json.hpp>

namespace termwick {

ConnectionInfo build_connection_info(const std::string& id, SshConnection& connection) {
    std::lock_guard<std::mutex> connection_lock(connection.mutex);
    return ConnectionInfo{
        .id = id,
        .host = connection.params.host,
        .port = connection.params.port,
        .username = connection.params.username,
        .connected = libssh2_channel_eof(connection.channel.raw()) == 0,
    };
}

std::vector<ConnectionInfo> ssh_table_list_connections(SshConnectionTable& table) {
    // Each connection's lock is taken after the table's is let go: a busy connection holds up
    // the listing only, not every reader.
    const auto entries = table.entries();
    std::vector<ConnectionInfo> infos;
    infos.reserve(entries.size());
    for (const auto& [id, connection] : entries) {
        infos.push_back(build_connection_info(id, *connection));
    }
    return infos;
}

std::string serialize_connection_info(const ConnectionInfo& info) {
    nlohmann::ordered_json object;
    object["id"] = info.id;
    object["host"] = info.host;
    object["port"] = info.port;
    object["username"] = info.username;
    object["connected"] = info.connected;
    // Texts that are not valid UTF-8 are written with replacement characters, never refused.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace termwick
