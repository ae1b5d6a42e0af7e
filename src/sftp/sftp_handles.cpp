#include "sftp/sftp_handles.h"

namespace termwick {

SftpSubsystem::SftpSubsystem(LIBSSH2_SFTP* sftp, SessionHandle session) : sftp_(sftp), session_(std::move(session)) {}

SftpSubsystem::~SftpSubsystem() {
    release_without_waiting(*session_, [this] { return libssh2_sftp_shutdown(sftp_); });
}

SftpFileHandle::~SftpFileHandle() {
    BlockingMode blocking(session_);
    libssh2_sftp_close_handle(handle_);
}

}  // namespace termwick
