#pragma once

#include "common/result.h"
#include "sftp/sftp_handles.h"
#include "ssh/connection_params.h"
#include "ssh/session.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace termwick {

inline constexpr std::string_view kConnectionNotFound = "Connection not found";

// One file session. Members are destroyed in reverse order: the SFTP shut-down comes first,
// then the session (freed once both references are gone), then its socket.
struct SftpConnection {
    SessionHandle session;
    std::unique_ptr<SftpSubsystem> sftp;

    LIBSSH2_SESSION* raw_session() const { return session->raw(); }
    LIBSSH2_SFTP* raw_sftp() const { return sftp->raw(); }
};

struct LockedSftpConnection {
    std::mutex mutex;
    SftpConnection connection;
};

// The open file sessions, keyed by the exact bytes of their connection id. Lock order
// everywhere: `mutex`, then a session's.
struct SftpConnectionTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<LockedSftpConnection>> entries;
};

// The process-wide table, made empty by the first call; later and concurrent calls share it. It
// lives until the process ends, its sessions unreleased.
std::shared_ptr<SftpConnectionTable> sftp_table_init();

// Opens a file session and stores it under the id, releasing one stored there before.
Status sftp_table_connect(SftpConnectionTable& table, const std::string& connection_id, const std::string& host,
                          uint16_t port, const std::string& username, const AuthMethod& auth);

// Removes and releases the session stored under the id, if there is one.
Status sftp_table_disconnect(SftpConnectionTable& table, const std::string& connection_id);

// Runs `operation` on the session stored under the id, holding the table lock and the
// session's lock throughout; "Connection not found" when there is none.
template <class Operation>
auto with_sftp_connection(SftpConnectionTable& table, const std::string& connection_id, Operation&& operation)
    -> decltype(operation(std::declval<SftpConnection&>())) {
    std::lock_guard table_lock(table.mutex);
    const auto found = table.entries.find(connection_id);
    if (found == table.entries.end()) {
        return Failure{std::string(kConnectionNotFound)};
    }
    LockedSftpConnection& entry = *found->second;
    std::lock_guard entry_lock(entry.mutex);
    return std::forward<Operation>(operation)(entry.connection);
}

}  // namespace termwick
