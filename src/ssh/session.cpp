#include "ssh/session.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>

namespace termwick {
namespace {

// A close exchange with a live server takes a round trip; nothing is lost by not waiting longer
// for one that does not answer.
constexpr std::chrono::milliseconds kCloseWaitLimit{2'000};

}  // namespace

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
    : session_(session), previous_(libssh2_session_get_timeout(session)) {
    set(limit);
}

WaitLimit::~WaitLimit() { libssh2_session_set_timeout(session_, previous_); }

void WaitLimit::set(std::chrono::milliseconds limit) {
    libssh2_session_set_timeout(session_, static_cast<long>(limit.count()));
}

bool socket_has_room(int socket) {
    pollfd watched{socket, POLLOUT, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & POLLOUT) != 0;
}

void release_without_waiting_long(const SshSession& session, const std::function<int()>& release) {
    BlockingMode blocking(session.raw());
    WaitLimit limit(session.raw(), kCloseWaitLimit);
    if (release() != 0) {
        ::shutdown(session.socket(), SHUT_RDWR);
        release();
    }
}

}  // namespace termwick
