// Connecting to addresses that accept, refuse, or never answer.
#include "platform/tcp_connect.h"

#include "platform/system_error.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace termwick {
namespace {

constexpr std::chrono::milliseconds kShortLimit{1000};
constexpr int kMostQueueFillers = 16;  // the queue of a backlog of 0 holds one or two

sockaddr_storage loopback(int family, uint16_t port) {
    sockaddr_storage storage{};
    if (family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        v6->sin6_port = htons(port);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v4->sin_port = htons(port);
    }
    return storage;
}

socklen_t length_of(int family) { return family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

// A loopback listener that never accepts. With `full`, its accept queue is filled first, so that
// the kernel drops every further connection request: a connect to it is never answered.
class Listener {
public:
    Listener(int family, bool full, uint16_t port = 0) : family_(family) {
        const int on = 1;
        ::setsockopt(fd_.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto address = loopback(family, port);
        if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), length_of(family)) != 0 ||
            ::listen(fd_.get(), 0) != 0) {
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        while (full && !full_ && static_cast<int>(fillers_.size()) < kMostQueueFillers) {
            full_ = !add_filler();
        }
    }

    uint16_t port() const { return port_; }
    // Whether a connection request went unanswered.
    bool full() const { return full_; }

private:
    // One more connect; whether it was answered within a moment.
    bool add_filler() {
        constexpr int kAnswerWaitMs = 300;
        UniqueSocket& filler = fillers_.emplace_back(::socket(family_, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        auto address = loopback(family_, port_);
        if (::connect(filler.get(), reinterpret_cast<sockaddr*>(&address), length_of(family_)) == 0) {
            return true;
        }
        pollfd ready{filler.get(), POLLOUT, 0};
        return errno == EINPROGRESS && ::poll(&ready, 1, kAnswerWaitMs) == 1;
    }

    int family_;
    UniqueSocket fd_{::socket(family_, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    uint16_t port_ = 0;
    bool full_ = false;
    std::vector<UniqueSocket> fillers_;
};

std::string address_of(int family, uint16_t port) {
    return (family == AF_INET6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port);
}

// The port's peer as the connected socket sees it.
uint16_t peer_port(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
    return ntohs(peer.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
}

TEST(TcpConnect, AnAddressThatNeverAnswersTimesOutWithTheSystemText) {
    Listener silent(AF_INET, true);
    ASSERT_TRUE(silent.full()) << "the listener's queue did not fill";
    const auto connected = connect_tcp(address_of(AF_INET, silent.port()), kShortLimit);
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error(), system_error_text(ETIMEDOUT));
    EXPECT_EQ(connected.error(), "Connection timed out (os error 110)");
}

TEST(TcpConnect, AnAcceptingAddressGivesABlockingSocketAndARefusingOneTheSystemText) {
    uint16_t closed = 0;
    {
        Listener open(AF_INET, false);
        const auto connected = connect_tcp(address_of(AF_INET, open.port()), kShortLimit);
        ASSERT_TRUE(connected.ok()) << connected.error();
        EXPECT_EQ(peer_port(connected.value().get()), open.port());
        EXPECT_EQ(::fcntl(connected.value().get(), F_GETFL) & O_NONBLOCK, 0);
        closed = open.port();
    }
    const auto refused = connect_tcp(address_of(AF_INET, closed), kShortLimit);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Connection refused (os error 111)");
}

TEST(TcpConnect, AfterAnAddressThatNeverAnswersTheNextResolvedOneIsTried) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    ASSERT_EQ(::getaddrinfo("localhost", "22", &hints, &list), 0);
    std::vector<int> families;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        families.push_back(entry->ai_family);
    }
    ::freeaddrinfo(list);
    if (families.size() < 2 || families[0] == families[1]) {
        GTEST_SKIP() << "localhost does not resolve to an IPv6 and an IPv4 address here";
    }
    // The resolver's first address never answers; the second, on the same port, accepts.
    Listener silent(families[0], true);
    ASSERT_TRUE(silent.full()) << "the listener's queue did not fill";
    Listener open(families[1], false, silent.port());
    ASSERT_EQ(open.port(), silent.port()) << "the port is taken in the other family";
    const auto connected = connect_tcp("localhost:" + std::to_string(silent.port()), kShortLimit);
    ASSERT_TRUE(connected.ok()) << connected.error();
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ::getpeername(connected.value().get(), reinterpret_cast<sockaddr*>(&peer), &length);
    EXPECT_EQ(peer.ss_family, families[1]);
}

}  // namespace
}  // namespace termwick
