#include "ssh/channel.h"

namespace termwick {

SshChannel::SshChannel(SessionHandle session, LIBSSH2_CHANNEL* channel)
    : session_(std::move(session)), channel_(channel) {}

SshChannel::~SshChannel() {
    release_without_waiting(*session_, [this] { return libssh2_channel_free(channel_); });
}

}  // namespace termwick
