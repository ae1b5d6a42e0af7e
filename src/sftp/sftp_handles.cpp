#include "sftp/sftp_handles.h"

#include "sftp/sftp_connection_table.h"

namespace termwick {

SftpSubsystem::SftpSubsystem(LIBSSH2_SFTP* sftp, SessionHandle session) : sftp_(sftp), session_(std::move(session)) {}

SftpSubsystem::~SftpSubsystem() {
    release_without_waiting(*session_, [this] {
        // A close that fails for good has freed its handle as well.
        while (!unanswered_closes_.empty()) {
            if (libssh2_sftp_close_handle(unanswered_closes_.back()) == LIBSSH2_ERROR_EAGAIN) {
                return LIBSSH2_ERROR_EAGAIN;
            }
            unanswered_closes_.pop_back();
        }
        return libssh2_sftp_shutdown(sftp_);
    });
}

SftpFileHandle::~SftpFileHandle() {
    LIBSSH2_SESSION* session = connection_.raw_session();
    BlockingMode blocking(session);
    if (connection_.call_failed) {
        libssh2_session_set_blocking(session, 0);
        const int rc = libssh2_sftp_close_handle(handle_);
        if (rc == LIBSSH2_ERROR_EAGAIN) {
            connection_.sftp->unanswered_closes().push_back(handle_);
        } else if (rc < 0) {
            connection_.note_failure(rc);
        }
        return;
    }
    close_within_bound(connection_, handle_);
}

void close_within_bound(SftpConnection& connection, LIBSSH2_SFTP_HANDLE* handle) {
    connection.limit_next_call();
    const int rc = libssh2_sftp_close_handle(handle);
    if (rc < 0) {
        connection.note_failure(rc);
    }
    if (rc == LIBSSH2_ERROR_TIMEOUT) {
        // The close that timed out still holds the handle; with the socket shut down, this one
        // fails at once and frees it.
        libssh2_sftp_close_handle(handle);
    }
}

}  // namespace termwick
