#include "ssh/channel.h"

#include <sys/socket.h>

namespace termwick {

SshChannel::SshChannel(SessionHandle session, LIBSSH2_CHANNEL* channel)
    : session_(std::move(session)), channel_(channel) {}

// Never waits for the server. The close goes out if the socket has room for it; when the free
// would then wait for the server's close, or for a packet still half sent, the connection is
// shut down, so the free finds it broken and releases the channel at once.
SshChannel::~SshChannel() {
    LIBSSH2_SESSION* raw = session_->raw();
    libssh2_session_set_blocking(raw, 0);
    if (socket_has_room(session_->socket()) && libssh2_channel_free(channel_) == 0) {
        return;
    }
    ::shutdown(session_->socket(), SHUT_RDWR);
    libssh2_channel_free(channel_);
}

}  // namespace termwick
