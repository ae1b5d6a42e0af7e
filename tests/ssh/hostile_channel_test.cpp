#include "fixtures/python_server.h"
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/output_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace termwick {
namespace {

using testing::PythonServer;
using testing::RecordingShell;
using testing::write_text;

// tests/fixtures/asyncssh/hostile_channel_server.py in the given mode.
PythonServer hostile_server(const std::vector<std::string>& mode) {
    return PythonServer("fixtures/asyncssh/hostile_channel_server.py", mode);
}

// A terminal connection to the server with its reader running.
struct ReadConnection {
    std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::string id;

    explicit ReadConnection(const PythonServer& server) {
        const auto connected =
            ssh_table_connect(*table, ConnectionParams{"127.0.0.1", server.port(), "anyone", PasswordAuth{"any"}});
        if (!connected.ok()) {
            ADD_FAILURE() << connected.error();
            return;
        }
        id = connected.value();
        ssh_table_start_reader(table, id, shell);
    }
    ~ReadConnection() { ssh_table_disconnect(*table, id); }
};

// The fixture's report: one line per kind of channel it opened towards the client, with every
// answer it got. Each is refused exactly once, as prohibited (1) for the kinds the library could
// take if asked to, as an unknown type (3) for the rest, and the session goes on.
TEST(HostileChannelMessages, EveryChannelTheServerOpensIsRefusedOnce) {
    struct Case {
        const char* kind;
        const char* answer;
    };
    const Case cases[] = {
        {"session", "failure 3"},
        {"session short", "failure 3"},
        {"direct-tcpip", "failure 3"},
        {"forwarded-tcpip", "failure 1"},
        {"forwarded-tcpip short", "failure 1"},
        {"x11", "failure 1"},
        {"auth-agent", "failure 1"},
        {"auth-agent short", "failure 1"},
        {"tun", "failure 3"},
        {"unknown", "failure 3"},
        {"empty type", "failure 3"},
    };
    std::string expected;
    for (const auto& one : cases) {
        expected += std::string(one.kind) + ": " + one.answer + "\r\n";
    }

    const auto server = hostile_server({"channel-opens"});
    ReadConnection connection(server);
    ASSERT_TRUE(connection.shell->wait_for_closed(connection.id));
    EXPECT_EQ(connection.shell->output_of(connection.id), expected);
}

// Data past the packet size offered is taken whole while the transport admits its packet; past the
// transport's bound, the session ends after the bytes before it. Never are bytes lost while the
// session goes on.
TEST(HostileChannelMessages, DataLargerThanThePacketSizeOfferedArrivesWholeOrEndsTheSession) {
    struct Case {
        int packet_bytes;
        bool arrives;
    };
    for (const Case& one : {Case{33'000, true}, Case{45'000, false}}) {
        SCOPED_TRACE(one.packet_bytes);
        const auto server = hostile_server({"oversized-data", std::to_string(one.packet_bytes)});
        ReadConnection connection(server);
        ASSERT_TRUE(connection.shell->wait_for_closed(connection.id));

        std::string expected = "start\r\n";
        if (one.arrives) {
            for (int i = 0; i < one.packet_bytes; ++i) {
                expected += static_cast<char>(i % 251);
            }
            expected += "end\r\n";
        }
        EXPECT_TRUE(connection.shell->output_of(connection.id) == expected)
            << connection.shell->output_of(connection.id).size() << " bytes, not " << expected.size();
        const auto events = connection.shell->events();
        EXPECT_EQ(events.back().name, "ssh-closed-" + connection.id);
        EXPECT_EQ(connection.shell->events_named("ssh-closed-" + connection.id).size(), 1u);
    }
}

// The receive window a terminal's channel offers.
constexpr std::size_t kClientWindowBytes = 2 * 1024 * 1024;

std::size_t data_bytes(const std::string& output, const std::string& head, const std::string& tail) {
    return output.size() - head.size() - tail.size();
}

// Data a little past the window is taken whole; far past it, the session ends after the bytes taken,
// with no byte lost before them. The server sends it while a write waits for room, which reads what
// comes and leaves it for the reader.
TEST(HostileChannelMessages, DataPastTheWindowArrivesWholeOrEndsTheSession) {
    struct Case {
        int past_the_window;
        bool arrives;
    };
    for (const Case& one : {Case{1'000, true}, Case{16'000'000, false}}) {
        SCOPED_TRACE(one.past_the_window);
        const auto server = hostile_server({"past-window", std::to_string(one.past_the_window)});
        ReadConnection connection(server);
        // Ends when the server has read it all, or fails when the session ends first.
        (void)write_text(*connection.table, connection.id, std::string(3'000'000, 'x'));
        ASSERT_TRUE(connection.shell->wait_for_closed(connection.id, std::chrono::seconds(60)));

        // All the data and what followed it, or the start of the data alone.
        const std::string output = connection.shell->output_of(connection.id);
        const std::string head = "start\r\n";
        const std::string tail = one.arrives ? "end\r\nafter\r\n" : "";
        ASSERT_GE(output.size(), head.size() + tail.size());
        EXPECT_TRUE(output.starts_with(head) && output.ends_with(tail))
            << output.substr(output.size() - std::min<std::size_t>(output.size(), 20));
        // Every byte within the window was taken, and reaches the terminal before the end.
        EXPECT_GE(data_bytes(output, head, tail), kClientWindowBytes - head.size());
        const std::string data = output.substr(head.size(), data_bytes(output, head, tail));
        std::string expected;
        for (std::size_t i = 0; i < data.size(); ++i) {
            expected += static_cast<char>(i % 251);
        }
        EXPECT_TRUE(data == expected) << data.size() << " bytes of data, the first wrong one at "
                                      << std::mismatch(data.begin(), data.end(), expected.begin()).first - data.begin();
        EXPECT_EQ(output.find("after\r\n") != std::string::npos, one.arrives) << "whether the session went on";
        const auto events = connection.shell->events();
        EXPECT_EQ(events.back().name, "ssh-closed-" + connection.id);
        EXPECT_EQ(connection.shell->events_named("ssh-closed-" + connection.id).size(), 1u);
    }
}

// An adjustment that takes the send window to 2^32 bytes, or past it, leaves the window open: a
// write larger than what a wrapped window would hold is taken whole.
TEST(HostileChannelMessages, WindowAdjustedToTheLimitOrPastItStaysOpen) {
    const std::string written = std::string(100'000, 'x') + "\n";
    for (const char* past_the_limit : {"0", "1000"}) {
        SCOPED_TRACE(std::string("2^32 + ") + past_the_limit);
        const auto server = hostile_server({"window-wrap", past_the_limit});
        ReadConnection connection(server);
        // The adjustment came before this line, so the reader has taken it in.
        ASSERT_TRUE(connection.shell->wait_for_output(connection.id, "ready\r\n"));
        const auto status = write_text(*connection.table, connection.id, written);
        EXPECT_TRUE(status.ok()) << status.error();
        EXPECT_TRUE(status.ok() && connection.shell->wait_for_output(connection.id, "received 100000\r\n"));
    }
}

}  // namespace
}  // namespace termwick
