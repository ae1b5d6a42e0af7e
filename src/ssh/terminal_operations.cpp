#include "ssh/terminal_operations.h"

#include "ssh/library_error.h"
#include "ssh/open_session.h"

namespace termwick {
namespace {

constexpr std::string_view kNotFound = "Connection not found";

}  // namespace

Status ssh_table_write(SshConnectionTable& table, const std::string& id, std::span<const uint8_t> data) {
    LockedConnection connection(table, id);
    if (!connection) {
        return Failure{std::string(kNotFound)};
    }
    LIBSSH2_SESSION* session = connection->session->raw();
    // Back to non-blocking, the mode a stored connection is always in, when the call ends.
    BlockingMode blocking(session);
    // One bound for the whole write: each call waits at most for what is left of it.
    WaitLimit limit(session, kServerWaitLimit);
    // No flush after writing: libssh2's flush of stream 0 throws away output that has arrived
    // but is not read yet. Blocking writes have handed every byte to the socket on return.
    while (!data.empty()) {
        if (!limit.renew()) {
            return Failure{"Failed to write: " +
                           library_error_text("Session", LIBSSH2_ERROR_TIMEOUT,
                                              session_code_text(LIBSSH2_ERROR_TIMEOUT))};
        }
        const ssize_t taken = libssh2_channel_write_ex(connection->channel.raw(), 0,
                                                       reinterpret_cast<const char*>(data.data()), data.size());
        if (taken < 0) {
            return Failure{"Failed to write: " + session_status_error(session, static_cast<int>(taken))};
        }
        if (taken == 0) {
            return Failure{"Failed to write: failed to write whole buffer"};
        }
        if (static_cast<std::size_t>(taken) > data.size()) {
            return Failure{"Failed to write: the library reported more bytes written than it was given"};
        }
        data = data.subspan(static_cast<std::size_t>(taken));
    }
    return {};
}

Status ssh_table_resize(SshConnectionTable& table, const std::string& id, uint32_t cols, uint32_t rows) {
    LockedConnection connection(table, id);
    if (!connection) {
        return Failure{std::string(kNotFound)};
    }
    LIBSSH2_SESSION* session = connection->session->raw();
    BlockingMode blocking(session);
    const int rc = libssh2_channel_request_pty_size_ex(connection->channel.raw(), static_cast<int>(cols),
                                                       static_cast<int>(rows), 0, 0);
    if (rc != 0) {
        return Failure{"Failed to resize PTY: " + session_status_error(session, rc)};
    }
    return {};
}

void ssh_table_disconnect(SshConnectionTable& table, const std::string& id) {
    std::shared_ptr<SshConnection> removed = table.take(id);
    if (!removed) {
        return;
    }
    // An operation may hold the connection, a write until the server takes its bytes: it then
    // releases the connection when it lets go, and the channel's close sends the end of file.
    if (std::unique_lock<std::mutex> connection_lock(removed->mutex, std::try_to_lock); connection_lock) {
        // Non-blocking, and only when the socket has room: a packet the library took but could
        // not send would hold up the close. A failure changes nothing.
        if (socket_has_room(removed->session->socket())) {
            libssh2_channel_send_eof(removed->channel.raw());
        }
    }
    // Its release, here unless an operation still holds it, never waits for the server.
    removed.reset();
}

bool ssh_table_is_connected(SshConnectionTable& table, const std::string& id) {
    LockedConnection connection(table, id);
    return connection && libssh2_channel_eof(connection->channel.raw()) == 0;
}

}  // namespace termwick
