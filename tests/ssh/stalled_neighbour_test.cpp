// One server stops reading while a write to it waits: the other connections of the table go on,
// and closing the waiting one returns at once.
#include "fixtures/python_server.h"
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/connection_info.h"
#include "ssh/output_reader.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

namespace termwick {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;
using testing::EmittedEvent;
using testing::PythonServer;
using testing::RecordingShell;
using testing::write_text;

// A RecordingShell that also keeps when each event came.
class TimedShell : public RecordingShell {
public:
    void emit(std::string_view event, std::string payload_json) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            times_.push_back({std::string(event), steady_clock::now()});
        }
        RecordingShell::emit(event, std::move(payload_json));
    }

    // The longest time between `from`, the events named `name` after it, and `to`.
    milliseconds longest_gap(const std::string& name, steady_clock::time_point from, steady_clock::time_point to) const {
        std::lock_guard<std::mutex> lock(mutex_);
        steady_clock::time_point last = from;
        steady_clock::duration longest{};
        for (const auto& [event, time] : times_) {
            if (event == name && time > from && time < to) {
                longest = std::max(longest, time - last);
                last = time;
            }
        }
        return std::chrono::duration_cast<milliseconds>(std::max(longest, to - last));
    }

private:
    struct Timed {
        std::string name;
        steady_clock::time_point time;
    };
    mutable std::mutex mutex_;
    std::vector<Timed> times_;
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// The output of a connection so far, decoded.
std::string output_in(const std::vector<EmittedEvent>& events, const std::string& id) {
    std::string output;
    for (const auto& event : events) {
        if (event.name == "ssh-data-" + id) {
            output += testing::decode_byte_array(event.payload);
        }
    }
    return output;
}

bool socket_full(int socket) {
    pollfd watched{socket, POLLOUT, 0};
    return ::poll(&watched, 1, 0) == 0;
}

// The local port of the socket, or 0 once the descriptor no longer names a TCP socket.
uint16_t local_port(int socket) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.ss_family != AF_INET) {
        return 0;
    }
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

constexpr const char* kTick = "tick\r\n";

// Two connections in one table with their readers: one to a server that has stopped reading,
// with a 16 MiB write to it waiting on a thread, and one to sshd whose shell prints "tick" every
// 50 ms (for at most 100 s).
class StalledNeighbour : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/termwick-neighbour-XXXXXX";
        folder_ = ::mkdtemp(name);
        server_.emplace("fixtures/asyncssh/stalling_terminal_server.py",
                        std::vector<std::string>{"stall-until", (folder_ / "resume").string(),
                                                 (folder_ / "received").string()});
        stalled = connect(ConnectionParams{"127.0.0.1", server_->port(), "anyone", PasswordAuth{"any"}});
        other = connect(testing::test_user_params());
        ASSERT_FALSE(stalled.empty());
        ASSERT_FALSE(other.empty());
        // The quotes keep the echo of the typed line from matching.
        ASSERT_TRUE(write_text(*table, other, "for i in $(seq 2000); do echo ti''ck; sleep 0.05; done\n").ok());
        ASSERT_TRUE(shell->wait_for_output(other, kTick));
        {
            LockedConnection connection(*table, stalled);
            stalled_socket = connection->session->socket();
        }
        stalled_port = local_port(stalled_socket);
        write_ = std::async(std::launch::async, [this] { return ssh_table_write(*table, stalled, big_); });
        // Only the write sends on that socket: once it is full, the write waits for the server.
        for (int polls = 0; polls < 2'000 && !socket_full(stalled_socket); ++polls) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_TRUE(socket_full(stalled_socket)) << "the write never filled the socket";
        stall_start = steady_clock::now();
    }

    void TearDown() override {
        resume();
        if (write_.valid()) {
            write_.wait();
        }
        for (const auto& id : {stalled, other}) {
            if (!id.empty()) {
                ssh_table_disconnect(*table, id);
                EXPECT_TRUE(shell->wait_for_closed(id));
            }
        }
        server_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string connect(ConnectionParams params) {
        auto id = ssh_table_connect(*table, std::move(params));
        EXPECT_TRUE(id.ok()) << id.error();
        if (!id.ok()) {
            return {};
        }
        ssh_table_start_reader(table, id.value(), shell);
        return id.value();
    }

    // The server reads again, and the waiting write then ends.
    void resume() const { std::ofstream(folder_ / "resume").put('\n'); }

    bool write_waits() const { return write_.wait_for(seconds(0)) == std::future_status::timeout; }

    Status write_result() { return write_.get(); }

    // Typed without a newline: the other's terminal echoes it while its loop runs.
    void expect_other_echoes(const std::string& probe) {
        const Status typed = write_text(*table, other, probe);
        EXPECT_TRUE(typed.ok()) << typed.error();
        EXPECT_TRUE(shell->wait_for_output(other, probe));
    }

    // After a disconnect during the write and the write's end: the connection's socket is
    // closed, and its reader ended without reading, with one closing event.
    void expect_stalled_released_unread() const {
        ASSERT_TRUE(shell->wait_for_closed(stalled));
        for (int polls = 0; polls < 2'000 && local_port(stalled_socket) == stalled_port; ++polls) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        EXPECT_NE(local_port(stalled_socket), stalled_port) << "the connection was never released";
        std::vector<std::string> names;
        for (const auto& event : shell->events()) {
            if (event.name.ends_with(stalled)) {
                names.push_back(event.name);
            }
        }
        EXPECT_EQ(names, std::vector<std::string>{"ssh-closed-" + stalled});
    }

    void report_gap() const {
        const milliseconds gap = shell->longest_gap("ssh-data-" + other, stall_start, steady_clock::now());
        std::printf("longest pause in the other connection's output while the write waited: %lld ms\n",
                    static_cast<long long>(gap.count()));
    }

    std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    std::shared_ptr<TimedShell> shell = std::make_shared<TimedShell>();
    std::string stalled;
    std::string other;
    int stalled_socket = -1;
    uint16_t stalled_port = 0;
    steady_clock::time_point stall_start;

private:
    std::filesystem::path folder_;
    std::optional<PythonServer> server_;
    const std::vector<uint8_t> big_ = std::vector<uint8_t>(16 * 1024 * 1024, 'x');
    std::future<Status> write_;
};

TEST_F(StalledNeighbour, OtherConnectionGoesOnWhileTheWriteWaits) {
    const std::size_t ticks = count_of(shell->output_of(other), kTick);
    EXPECT_TRUE(shell->wait_until(
        [&](const auto& events) { return count_of(output_in(events, other), kTick) >= ticks + 10; }))
        << "the other connection's output stopped";
    expect_other_echoes("probe-1");
    EXPECT_TRUE(ssh_table_resize(*table, other, 100, 30).ok());
    EXPECT_TRUE(ssh_table_is_connected(*table, other));
    expect_other_echoes("probe-2");
    EXPECT_TRUE(write_waits()) << "the other connection waited for the write to the stalled server to end";
    report_gap();

    resume();
    const Status written = write_result();
    EXPECT_TRUE(written.ok()) << written.error();
    EXPECT_TRUE(ssh_table_is_connected(*table, stalled));
}

// The entry is gone at once; the connection, still in the write's hands, is released when the
// write ends, and its reader then ends without reading.
TEST_F(StalledNeighbour, DisconnectOfTheWaitingConnectionReturnsAtOnce) {
    const auto start = steady_clock::now();
    ssh_table_disconnect(*table, stalled);
    // A hang check: waiting for the write takes 30 s.
    EXPECT_LT(steady_clock::now() - start, seconds(1));
    EXPECT_FALSE(ssh_table_is_connected(*table, stalled));
    EXPECT_EQ(write_text(*table, stalled, "x").error(), "Connection not found");
    EXPECT_EQ(ssh_table_resize(*table, stalled, 100, 30).error(), "Connection not found");
    const auto listed = ssh_table_list_connections(*table);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, other);
    expect_other_echoes("probe-1");
    EXPECT_TRUE(write_waits()) << "the write ended before the server read again";

    resume();
    const Status written = write_result();
    EXPECT_TRUE(written.ok()) << written.error();
    expect_stalled_released_unread();
}

// The write ends at its bound, with a packet half sent, on a connection no longer in the table.
TEST_F(StalledNeighbour, WriteThatTimesOutAfterTheDisconnectReleasesTheConnection) {
    ssh_table_disconnect(*table, stalled);
    const Status written = write_result();
    EXPECT_TRUE(written.error().starts_with("Failed to write: [Session(-9)] ")) << written.error();
    expect_stalled_released_unread();
}

}  // namespace
}  // namespace termwick
