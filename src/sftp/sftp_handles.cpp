#include "sftp/sftp_handles.h"

namespace termwick {

BlockingModeScope::BlockingModeScope(LIBSSH2_SESSION* session)
    : session_(session), previous_(libssh2_session_get_blocking(session)) {
    libssh2_session_set_blocking(session_, 1);
}

BlockingModeScope::~BlockingModeScope() { libssh2_session_set_blocking(session_, previous_); }

SftpSubsystem::SftpSubsystem(LIBSSH2_SFTP* sftp, SessionHandle session) : sftp_(sftp), session_(std::move(session)) {}

SftpSubsystem::~SftpSubsystem() {
    BlockingModeScope blocking(session_->raw());
    libssh2_sftp_shutdown(sftp_);
}

SftpFileHandle::~SftpFileHandle() {
    BlockingModeScope blocking(session_);
    libssh2_sftp_close_handle(handle_);
}

}  // namespace termwick
