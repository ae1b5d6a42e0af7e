#include "platform/tcp_connect.h"

#include "platform/system_error.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace termwick {
namespace {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

bool parse_port(std::string_view text, uint16_t& port) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) {
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

// "1.2.3.4:22" or "[::1]:22"; an IPv6 address without brackets is no socket address.
std::optional<SocketAddress> parse_numeric(std::string_view text) {
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    uint16_t port = 0;
    if (!parse_port(text.substr(colon + 1), port)) {
        return std::nullopt;
    }
    std::string host(text.substr(0, colon));
    SocketAddress address;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
        if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6->sin6_addr) != 1) {
            return std::nullopt;
        }
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) != 1) {
        return std::nullopt;
    }
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    address.length = sizeof(sockaddr_in);
    return address;
}

struct AddrinfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

Result<std::vector<SocketAddress>> resolve(std::string_view text) {
    if (auto numeric = parse_numeric(text)) {
        return std::vector<SocketAddress>{*numeric};
    }
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        return Failure{"invalid socket address"};
    }
    std::string host(text.substr(0, colon));
    std::string port(text.substr(colon + 1));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* raw = nullptr;
    const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &raw);
    std::unique_ptr<addrinfo, AddrinfoDeleter> list(raw);
    if (rc == EAI_SYSTEM) {
        return Failure{system_error_text(errno)};
    }
    if (rc != 0) {
        return Failure{std::string("failed to lookup address information: ") + gai_strerror(rc)};
    }
    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    return addresses;
}

// Waits until the connect in progress on `fd` ends or `limit` passes; the connect's own error
// number, ETIMEDOUT when the time is up, or 0.
int wait_for_connect(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return ETIMEDOUT;
        }
        pollfd ready{fd, POLLOUT, 0};
        const int rc = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc < 0) {
            return errno;
        }
        if (rc > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                return errno;
            }
            return error;
        }
    }
}

// A connected socket in blocking mode, or the system error text.
Result<UniqueSocket> connect_one(const SocketAddress& address, std::chrono::milliseconds limit) {
    UniqueSocket socket(::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) {
        return Failure{system_error_text(errno)};
    }
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        const int error = errno == EINPROGRESS ? wait_for_connect(socket.get(), limit) : errno;
        if (error != 0) {
            return Failure{system_error_text(error)};
        }
    }
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Failure{system_error_text(errno)};
    }
    return socket;
}

}  // namespace

Result<UniqueSocket> connect_tcp(std::string_view address_text, std::chrono::milliseconds limit_per_address) {
    auto addresses = resolve(address_text);
    if (!addresses.ok()) {
        return Failure{addresses.error()};
    }
    std::string last_error = "could not resolve to any addresses";
    for (const SocketAddress& address : addresses.value()) {
        auto socket = connect_one(address, limit_per_address);
        if (socket.ok()) {
            return socket;
        }
        last_error = socket.error();
    }
    return Failure{last_error};
}

Status set_socket_timeouts(int fd, std::chrono::milliseconds timeout) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    for (int option : {SO_RCVTIMEO, SO_SNDTIMEO}) {
        if (setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) != 0) {
            return Failure{system_error_text(errno)};
        }
    }
    return {};
}

}  // namespace termwick
