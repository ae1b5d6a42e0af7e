#pragma once

#include "platform/unique_socket.h"

#include <libssh2.h>

#include <memory>

namespace termwick {

// One libssh2 session and the TCP socket it runs on. The last holder frees the session, then
// closes the socket; no disconnect message is sent.
class SshSession {
public:
    SshSession(LIBSSH2_SESSION* session, UniqueSocket socket);
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;
    ~SshSession();

    LIBSSH2_SESSION* raw() const { return session_; }
    int socket() const { return socket_.get(); }

private:
    LIBSSH2_SESSION* session_;
    UniqueSocket socket_;
};

using SessionHandle = std::shared_ptr<SshSession>;

}  // namespace termwick
