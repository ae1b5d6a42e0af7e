#include "ssh/channel.h"

namespace termwick {

SshChannel::SshChannel(SessionHandle session, LIBSSH2_CHANNEL* channel)
    : session_(std::move(session)), channel_(channel) {}

// The free sends the channel's close and waits for the server's; in non-blocking mode it would
// give up with would-block.
SshChannel::~SshChannel() {
    release_without_waiting_long(*session_, [this] { return libssh2_channel_free(channel_); });
}

}  // namespace termwick
