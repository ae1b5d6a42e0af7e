#include "ssh/session.h"

#include <sys/socket.h>

namespace termwick {

SshSession::SshSession(LIBSSH2_SESSION* session, UniqueSocket socket)
    : session_(session), socket_(std::move(socket)) {}

SshSession::~SshSession() {
    // Blocking, so the free runs to its end within the session's time-out.
    libssh2_session_set_blocking(session_, 1);
    if (libssh2_session_free(session_) != 0) {
        // The peer stopped answering: with the socket shut down the free only releases memory.
        ::shutdown(socket_.get(), SHUT_RDWR);
        libssh2_session_free(session_);
    }
}

}  // namespace termwick
