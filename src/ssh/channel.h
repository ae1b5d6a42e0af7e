#pragma once

#include "ssh/session.h"

#include <libssh2.h>

namespace termwick {

// One libssh2 channel and a reference to the session it runs on, which outlives it. The
// destructor frees the channel in full, whatever mode the session was left in, without waiting
// for the server; the session is of no further use after it.
class SshChannel {
public:
    SshChannel(SessionHandle session, LIBSSH2_CHANNEL* channel);
    SshChannel(const SshChannel&) = delete;
    SshChannel& operator=(const SshChannel&) = delete;
    ~SshChannel();

    LIBSSH2_CHANNEL* raw() const { return channel_; }

private:
    SessionHandle session_;
    LIBSSH2_CHANNEL* channel_;
};

}  // namespace termwick
