#pragma once

#include "ssh/session.h"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <memory>
#include <vector>

namespace termwick {

// The SFTP subsystem started on a session, holding a reference to that session. Shut down
// without waiting for the server when destroyed; the result of the shut-down is not looked at.
class SftpSubsystem {
public:
    SftpSubsystem(LIBSSH2_SFTP* sftp, SessionHandle session);
    SftpSubsystem(const SftpSubsystem&) = delete;
    SftpSubsystem& operator=(const SftpSubsystem&) = delete;
    ~SftpSubsystem();

    LIBSSH2_SFTP* raw() const { return sftp_; }
    LIBSSH2_SESSION* session() const { return session_->raw(); }

    // Handles whose close went out without its answer being waited for.
    std::vector<LIBSSH2_SFTP_HANDLE*>& unanswered_closes() { return unanswered_closes_; }

private:
    LIBSSH2_SFTP* sftp_;
    SessionHandle session_;
    std::vector<LIBSSH2_SFTP_HANDLE*> unanswered_closes_;
};

struct SftpConnection;

// An open remote file or directory of a command, closed when destroyed within what is left of
// the command's bound. After a failed call the close is only sent, its answer left to the next
// command; after lost replies it fails at once and only frees the handle.
class SftpFileHandle {
public:
    SftpFileHandle(LIBSSH2_SFTP_HANDLE* handle, SftpConnection& connection)
        : handle_(handle), connection_(connection) {}
    SftpFileHandle(const SftpFileHandle&) = delete;
    SftpFileHandle& operator=(const SftpFileHandle&) = delete;
    ~SftpFileHandle();

    LIBSSH2_SFTP_HANDLE* raw() const { return handle_; }

private:
    LIBSSH2_SFTP_HANDLE* handle_;
    SftpConnection& connection_;
};

// Closes the handle, waiting at most for what is left of the command's bound.
void close_within_bound(SftpConnection& connection, LIBSSH2_SFTP_HANDLE* handle);

}  // namespace termwick
