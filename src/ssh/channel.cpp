#include "ssh/channel.h"

#include <sys/socket.h>

#include <chrono>

namespace termwick {
namespace {

// The free sends the channel's close and waits for the server's; a live server answers within
// a round trip, and nothing is lost by not waiting longer for one that does not.
constexpr std::chrono::milliseconds kCloseWaitLimit{2'000};

}  // namespace

SshChannel::SshChannel(SessionHandle session, LIBSSH2_CHANNEL* channel)
    : session_(std::move(session)), channel_(channel) {}

SshChannel::~SshChannel() {
    LIBSSH2_SESSION* session = session_->raw();
    // In non-blocking mode the free would give up with would-block; blocking, it ends within
    // the session's time-out.
    const long usual_limit = libssh2_session_get_timeout(session);
    libssh2_session_set_blocking(session, 1);
    libssh2_session_set_timeout(session, static_cast<long>(kCloseWaitLimit.count()));
    if (libssh2_channel_free(channel_) != 0) {
        // The server did not answer: with the socket shut down the free only releases memory.
        ::shutdown(session_->socket(), SHUT_RDWR);
        libssh2_channel_free(channel_);
    }
    libssh2_session_set_timeout(session, usual_limit);
}

}  // namespace termwick
