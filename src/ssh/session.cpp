#include "ssh/session.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>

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

BlockingMode::BlockingMode(LIBSSH2_SESSION* session)
    : session_(session), previous_(libssh2_session_get_blocking(session)) {
    libssh2_session_set_blocking(session_, 1);
}

BlockingMode::~BlockingMode() { libssh2_session_set_blocking(session_, previous_); }

WaitLimit::WaitLimit(LIBSSH2_SESSION* session, std::chrono::milliseconds limit)
    : session_(session),
      previous_(libssh2_session_get_timeout(session)),
      deadline_(std::chrono::steady_clock::now() + limit) {
    renew();
}

WaitLimit::~WaitLimit() { libssh2_session_set_timeout(session_, previous_); }

bool WaitLimit::renew() {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    const bool some_left = left > std::chrono::milliseconds::zero();
    libssh2_session_set_timeout(session_, some_left ? static_cast<long>(left.count()) : 1);
    return some_left;
}

bool socket_has_room(int socket) {
    pollfd watched{socket, POLLOUT, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLOUT) != 0;
}

void wait_readable(int socket, std::chrono::milliseconds limit) {
    pollfd watched{socket, POLLIN, 0};
    ::poll(&watched, 1, static_cast<int>(limit.count()));
}

void release_without_waiting(const SshSession& session, const std::function<int()>& release) {
    libssh2_session_set_blocking(session.raw(), 0);
    if (socket_has_room(session.socket()) && release() == 0) {
        return;
    }
    ::shutdown(session.socket(), SHUT_RDWR);
    release();
}

}  // namespace termwick
