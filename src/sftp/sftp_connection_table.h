#pragma once

#include "common/result.h"
#include "sftp/sftp_handles.h"
#include "ssh/connection_params.h"
#include "ssh/session.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace termwick {

inline constexpr std::string_view kConnectionNotFound = "Connection not found";
// The answer of every command on a session ended because its replies could not be followed.
inline constexpr std::string_view kSessionEnded =
    "File session ended: a reply from the server could not be read, so the session was closed; connect again";

// One file session. Members are destroyed in reverse order: the SFTP shut-down comes first,
// then the session (freed once both references are gone), then its socket.
struct SftpConnection {
    SessionHandle session;
    std::unique_ptr<SftpSubsystem> sftp;
    // The bound that all the library calls of the running command share.
    std::optional<WaitLimit> command_bound;
    // Set when a call of the running command failed.
    bool call_failed = false;
    // Set when a failed call left replies that cannot be followed: a request that timed out, a
    // reply cut short, a length that does not fit. The socket is shut down then, so nothing else
    // waits on it, and the session is ended when the command ends.
    bool replies_lost = false;

    LIBSSH2_SESSION* raw_session() const { return session->raw(); }
    LIBSSH2_SFTP* raw_sftp() const { return sftp->raw(); }
    bool ended() const { return sftp == nullptr; }

    // Gives the next library call what is left of the command's bound; false once nothing is.
    bool limit_next_call() { return command_bound->renew(); }
    // Notes the failure of a call that returned `rc`.
    void note_failure(int rc);
    // Notes it and gives its cause as the library error text (the SFTP form for a status the
    // server sent).
    std::string failure_cause(int rc);
    // The same for a call that returned no handle.
    std::string last_failure_cause();
};

// One command on a session: its calls share one bound of the server wait limit, the first of
// them read the answers of closes an earlier command left, and once the command's handles are
// let go a session whose replies were lost is ended without waiting.
class SftpCommand {
public:
    explicit SftpCommand(SftpConnection& connection);
    SftpCommand(const SftpCommand&) = delete;
    SftpCommand& operator=(const SftpCommand&) = delete;
    ~SftpCommand();

private:
    SftpConnection& connection_;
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

// Runs `operation` as one command on the session stored under the id, holding the table lock and
// the session's lock throughout; "Connection not found" when there is none, the ended text at
// once when the session was ended.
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
    if (entry.connection.ended()) {
        return Failure{std::string(kSessionEnded)};
    }
    SftpCommand command(entry.connection);
    if (entry.connection.replies_lost) {
        return Failure{std::string(kSessionEnded)};
    }
    return std::forward<Operation>(operation)(entry.connection);
}

}  // namespace termwick
