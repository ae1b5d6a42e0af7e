#pragma once

#include "ssh/session.h"

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <memory>

namespace termwick {

// The SFTP subsystem started on a session, holding a reference to that session. Shut down in
// blocking mode when destroyed, waiting only briefly for a server that does not answer; the
// result of the shut-down is not looked at.
class SftpSubsystem {
public:
    SftpSubsystem(LIBSSH2_SFTP* sftp, SessionHandle session);
    SftpSubsystem(const SftpSubsystem&) = delete;
    SftpSubsystem& operator=(const SftpSubsystem&) = delete;
    ~SftpSubsystem();

    LIBSSH2_SFTP* raw() const { return sftp_; }
    LIBSSH2_SESSION* session() const { return session_->raw(); }

private:
    LIBSSH2_SFTP* sftp_;
    SessionHandle session_;
};

// An open remote file or directory, closed in blocking mode when destroyed.
class SftpFileHandle {
public:
    SftpFileHandle(LIBSSH2_SFTP_HANDLE* handle, LIBSSH2_SESSION* session) : handle_(handle), session_(session) {}
    SftpFileHandle(const SftpFileHandle&) = delete;
    SftpFileHandle& operator=(const SftpFileHandle&) = delete;
    ~SftpFileHandle();

    LIBSSH2_SFTP_HANDLE* raw() const { return handle_; }

private:
    LIBSSH2_SFTP_HANDLE* handle_;
    LIBSSH2_SESSION* session_;
};

}  // namespace termwick
