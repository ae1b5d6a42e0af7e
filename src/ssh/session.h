#pragma once

#include "platform/unique_socket.h"

#include <libssh2.h>

#include <chrono>
#include <functional>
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

// Blocking mode for the life of the guard, then the mode the session had before.
class BlockingMode {
public:
    explicit BlockingMode(LIBSSH2_SESSION* session);
    BlockingMode(const BlockingMode&) = delete;
    BlockingMode& operator=(const BlockingMode&) = delete;
    ~BlockingMode();

private:
    LIBSSH2_SESSION* session_;
    int previous_;
};

// A session time-out of `limit` for the life of the guard, then the one it had before.
class WaitLimit {
public:
    WaitLimit(LIBSSH2_SESSION* session, std::chrono::milliseconds limit);
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;
    ~WaitLimit();

    // A new limit for the calls that follow.
    void set(std::chrono::milliseconds limit);

private:
    LIBSSH2_SESSION* session_;
    long previous_;
};

// Whether the socket can take a short packet at once.
bool socket_has_room(int socket);

// Runs `release` (a libssh2 close or free that exchanges messages with the server) in blocking
// mode with a short time-out. When the server does not answer in time, the socket is shut down
// and `release` runs again, which then only frees what the first run left.
void release_without_waiting_long(const SshSession& session, const std::function<int()>& release);

}  // namespace termwick
