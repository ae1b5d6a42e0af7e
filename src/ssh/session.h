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

// One bound of `limit` for all the blocking calls made during the life of the guard, then the
// session time-out it had before.
class WaitLimit {
public:
    WaitLimit(LIBSSH2_SESSION* session, std::chrono::milliseconds limit);
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;
    ~WaitLimit();

    // Gives the calls that follow what is left of the bound; once nothing is left, false, and a
    // wait of a millisecond, as libssh2 reads a time-out of 0 as none.
    bool renew();

private:
    LIBSSH2_SESSION* session_;
    long previous_;
    std::chrono::steady_clock::time_point deadline_;
};

// Whether the socket can take a short packet at once.
bool socket_has_room(int socket);

// Waits until the socket has something to read, or the limit passes.
void wait_readable(int socket, std::chrono::milliseconds limit);

// Runs `release` (a libssh2 close or free that exchanges messages with the server) without ever
// waiting for the server: in non-blocking mode, when the socket has room for the close. When it
// would wait for an answer, or for a packet still half sent, the connection is shut down and
// `release` runs again, which then finds it broken and only frees what the first run left.
void release_without_waiting(const SshSession& session, const std::function<int()>& release);

}  // namespace termwick
