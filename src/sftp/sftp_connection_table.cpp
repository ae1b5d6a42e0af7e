#include "sftp/sftp_connection_table.h"

#include "sftp/sftp_error.h"
#include "ssh/library_error.h"
#include "ssh/open_session.h"

#include <sys/socket.h>

namespace termwick {
namespace {

// The library's message for a packet length too small for a type and a request id; it then
// refuses every later read.
constexpr std::string_view kUnframableLength = "Invalid SFTP packet size";

std::string_view last_error_message(LIBSSH2_SESSION* session) {
    char* message = nullptr;
    int length = 0;
    libssh2_session_last_error(session, &message, &length, 0);
    return message == nullptr ? std::string_view() : std::string_view(message, static_cast<std::size_t>(length));
}

// Whether the replies after a call that failed with `rc` can still be read one by one: after a
// status the server sent, a name longer than the buffer or a whole packet too short for its kind.
// A time-out leaves a request whose answer may still come; a lost connection, a length that does
// not fit or a protocol error without a status from the server leaves nothing that frames the
// next reply.
bool replies_still_framed(LIBSSH2_SESSION* session, LIBSSH2_SFTP* sftp, int rc) {
    switch (rc) {
    case LIBSSH2_ERROR_SFTP_PROTOCOL:
        return libssh2_sftp_last_error(sftp) != LIBSSH2_FX_OK;
    case LIBSSH2_ERROR_PROTO:
        return last_error_message(session) != kUnframableLength;
    case LIBSSH2_ERROR_BUFFER_TOO_SMALL:
        return true;
    default:
        return false;
    }
}

}  // namespace

std::shared_ptr<SftpConnectionTable> sftp_table_init() {
    // Made once, under the language's own guard, and never destroyed: at exit no session is
    // released, as that would talk to servers after the crypto library has been torn down.
    static const auto* const table =
        new std::shared_ptr<SftpConnectionTable>(std::make_shared<SftpConnectionTable>());
    return *table;
}

Status sftp_table_connect(SftpConnectionTable& table, const std::string& connection_id, const std::string& host,
                          uint16_t port, const std::string& username, const AuthMethod& auth) {
    auto session = open_ssh_session(host, port, username, auth);
    if (!session.ok()) {
        return Failure{session.error()};
    }
    SessionHandle handle = std::move(session.value());
    LIBSSH2_SFTP* raw_sftp = libssh2_sftp_init(handle->raw());
    if (raw_sftp == nullptr) {
        return Failure{"Failed to create SFTP session: " + session_last_error(handle->raw())};
    }
    auto entry = std::make_shared<LockedSftpConnection>();
    entry->connection.sftp = std::make_unique<SftpSubsystem>(raw_sftp, handle);
    entry->connection.session = std::move(handle);

    std::lock_guard lock(table.mutex);
    auto [slot, inserted] = table.entries.try_emplace(connection_id, entry);
    if (!inserted) {
        // The old entry is released here, under the table lock: nothing else holds it.
        std::swap(slot->second, entry);
        entry.reset();
    }
    return {};
}

void SftpConnection::note_failure(int rc) {
    call_failed = true;
    if (!replies_still_framed(raw_session(), raw_sftp(), rc)) {
        replies_lost = true;
        // Every later call of the command, a handle's close included, then fails at once.
        ::shutdown(session->socket(), SHUT_RDWR);
    }
}

std::string SftpConnection::failure_cause(int rc) {
    note_failure(rc);
    return sftp_status_error(raw_session(), raw_sftp(), rc);
}

std::string SftpConnection::last_failure_cause() {
    note_failure(libssh2_session_last_errno(raw_session()));
    return sftp_last_error(raw_session(), raw_sftp());
}

SftpCommand::SftpCommand(SftpConnection& connection) : connection_(connection) {
    connection_.command_bound.emplace(connection_.raw_session(), kServerWaitLimit);
    auto& closes = connection_.sftp->unanswered_closes();
    for (LIBSSH2_SFTP_HANDLE* handle : closes) {
        close_within_bound(connection_, handle);
    }
    closes.clear();
    connection_.call_failed = false;
}

SftpCommand::~SftpCommand() {
    connection_.command_bound.reset();
    if (connection_.replies_lost) {
        // The subsystem's shut-down never waits; the session then finds its socket shut down.
        connection_.sftp.reset();
        connection_.session.reset();
    }
}

Status sftp_table_disconnect(SftpConnectionTable& table, const std::string& connection_id) {
    std::lock_guard lock(table.mutex);
    table.entries.erase(connection_id);
    return {};
}

}  // namespace termwick
