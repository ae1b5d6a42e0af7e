#include "ssh/open_session.h"

#include "platform/tcp_connect.h"
#include "ssh/key_path.h"
#include "ssh/known_hosts.h"
#include "ssh/library.h"
#include "ssh/library_error.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace termwick {
namespace {

// The library's own receive, except that running out of input acknowledges what came at once.
// A server that holds a small packet until its last one is acknowledged (Nagle's rule) would
// otherwise wait for the delayed acknowledgement (40 ms) each time the client waits for it.
ssize_t receive_acking_at_once(libssh2_socket_t socket, void* buffer, size_t length, int flags, void**) {
    const ssize_t received = recv(socket, buffer, length, flags);
    if (received >= 0) {
        return received;
    }
    if (errno == EINTR || errno == EWOULDBLOCK) {
        const int on = 1;
        setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        return -EAGAIN;
    }
    return -errno;
}

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

Failure nul_refusal(std::string_view step, std::string_view message) {
    return Failure{std::string(step) + library_error_text("Session", kInvalidDataCode, message)};
}

Status authenticate_with_password(LIBSSH2_SESSION* session, const std::string& username,
                                  const PasswordAuth& auth) {
    constexpr std::string_view step = "Password authentication failed: ";
    if (has_nul(username) || has_nul(auth.password)) {
        return nul_refusal(step, kNulInTextMessage);
    }
    const int rc = libssh2_userauth_password_ex(session, username.c_str(), static_cast<unsigned>(username.size()),
                                                auth.password.c_str(),
                                                static_cast<unsigned>(auth.password.size()), nullptr);
    if (rc != 0) {
        return Failure{std::string(step) + session_status_error(session, rc)};
    }
    return {};
}

Status authenticate_with_key(LIBSSH2_SESSION* session, const std::string& username, const KeyAuth& auth) {
    constexpr std::string_view step = "Key authentication failed: ";
    if (has_nul(username)) {
        return nul_refusal(step, kNulInTextMessage);
    }
    std::string private_key = expand_key_path(auth.key_path);
    if (has_nul(private_key)) {
        return nul_refusal(step, kNulInPathMessage);
    }
    if (auth.passphrase && has_nul(*auth.passphrase)) {
        return nul_refusal(step, kNulInTextMessage);
    }
    std::replace(private_key.begin(), private_key.end(), '\\', '/');
    const int rc = libssh2_userauth_publickey_fromfile_ex(session, username.c_str(),
                                                          static_cast<unsigned>(username.size()), nullptr,
                                                          private_key.c_str(),
                                                          auth.passphrase ? auth.passphrase->c_str() : nullptr);
    if (rc != 0) {
        return Failure{std::string(step) + session_status_error(session, rc)};
    }
    return {};
}

}  // namespace

Result<SessionHandle> open_ssh_session(const std::string& host, uint16_t port, const std::string& username,
                                       const AuthMethod& auth) {
    ensure_libssh2_initialised();

    // The resolver and the known-hosts store would both stop at the zero and take another name.
    if (has_nul(host)) {
        return Failure{"Failed to connect: the host name contains a 0 byte"};
    }
    const std::string address = host + ":" + std::to_string(port);
    auto socket = connect_tcp(address, kServerWaitLimit);
    if (!socket.ok()) {
        return Failure{"Failed to connect: " + socket.error()};
    }
    if (Status timeouts = set_socket_timeouts(socket.value().get(), kServerWaitLimit); !timeouts.ok()) {
        return Failure{"Failed to set timeout: " + timeouts.error()};
    }

    LIBSSH2_SESSION* raw = libssh2_session_init_ex(nullptr, nullptr, nullptr, nullptr);
    if (raw == nullptr) {
        return Failure{"Failed to create session: " +
                       library_error_text("Session", kNoErrorListedCode, kNoErrorListedMessage)};
    }
    const int fd = socket.value().get();
    auto session = std::make_shared<SshSession>(raw, std::move(socket.value()));
    // libssh2 drives the socket without blocking from the handshake on; its own time-out bounds
    // each blocking call instead of the socket's.
    libssh2_session_set_timeout(raw, static_cast<long>(kServerWaitLimit.count()));
    libssh2_session_callback_set2(raw, LIBSSH2_CALLBACK_RECV,
                                  reinterpret_cast<libssh2_cb_generic*>(&receive_acking_at_once));

    if (const int rc = libssh2_session_handshake(raw, fd); rc != 0) {
        return Failure{"SSH handshake failed: " + session_status_error(raw, rc)};
    }
    if (Status known = verify_host_key(raw, host, port); !known.ok()) {
        return Failure{known.error()};
    }
    const Status authenticated = std::visit(
        [&](const auto& method) -> Status {
            if constexpr (std::is_same_v<std::decay_t<decltype(method)>, PasswordAuth>) {
                return authenticate_with_password(raw, username, method);
            } else {
                return authenticate_with_key(raw, username, method);
            }
        },
        auth);
    if (!authenticated.ok()) {
        return Failure{authenticated.error()};
    }
    if (libssh2_userauth_authenticated(raw) == 0) {
        return Failure{"Authentication failed"};
    }
    return session;
}

}  // namespace termwick
