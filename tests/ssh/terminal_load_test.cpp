#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/connection_info.h"
#include "ssh/output_reader.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

namespace termwick {
namespace {

using testing::RecordingShell;
using testing::test_user_params;
using testing::write_text;

constexpr int kConnections = 20;
constexpr int kLinesEach = 4000;
constexpr int kChecksumModulus = 65'521;

int checksum(int n, int connection) { return static_cast<int>((static_cast<long>(n) * 7919 + connection) % kChecksumModulus); }

// Checks one connection's output: lines "L <n> <checksum>" for n = 1 .. kLinesEach, each once,
// in order, then "END". Echo is off before the first line, so no keystroke lands in between.
void expect_numbered_lines(const std::string& output, int connection) {
    const std::size_t start = output.find("L 1 " + std::to_string(checksum(1, connection)) + "\r\n");
    ASSERT_NE(start, std::string::npos) << "connection " << connection;
    std::istringstream lines(output.substr(start));
    std::string line;
    for (int n = 1; n <= kLinesEach; ++n) {
        ASSERT_TRUE(std::getline(lines, line)) << "connection " << connection << " ends before line " << n;
        ASSERT_EQ(line, "L " + std::to_string(n) + " " + std::to_string(checksum(n, connection)) + "\r")
            << "connection " << connection;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "END\r") << "connection " << connection;
}

TEST(TerminalLoad, ManyStreamingConnectionsLoseNothingUnderInputAndResizes) {
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<RecordingShell>();
    std::vector<std::string> ids;
    for (int i = 0; i < kConnections; ++i) {
        auto id = ssh_table_connect(*table, test_user_params());
        ASSERT_TRUE(id.ok()) << id.error();
        ssh_table_start_reader(table, id.value(), shell);
        ids.push_back(id.value());
    }
    for (int i = 0; i < kConnections; ++i) {
        const std::string command = "stty -echo; awk 'BEGIN { for (n = 1; n <= " + std::to_string(kLinesEach) +
                                    "; n++) print \"L\", n, (n * 7919 + " + std::to_string(i) + ") % " +
                                    std::to_string(kChecksumModulus) + "; print \"END\" }'; exit\n";
        ASSERT_TRUE(write_text(*table, ids[i], command).ok());
    }
    // Keystrokes (comments, for the shell to read after the stream) and resizes to every
    // connection while all of them stream.
    for (int round = 0; round < 20; ++round) {
        for (const auto& id : ids) {
            EXPECT_TRUE(ssh_table_resize(*table, id, 80 + round, 24 + round).ok());
            EXPECT_TRUE(write_text(*table, id, "#k\n").ok());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    for (const auto& id : ids) {
        ASSERT_TRUE(shell->wait_for_closed(id, std::chrono::seconds(120))) << id;
    }
    for (int i = 0; i < kConnections; ++i) {
        const std::string& id = ids[i];
        expect_numbered_lines(shell->output_of(id), i);
        const auto events = shell->events();
        int closings = 0;
        bool data_after_closing = false;
        for (const auto& event : events) {
            closings += event.name == "ssh-closed-" + id;
            data_after_closing |= closings > 0 && event.name == "ssh-data-" + id;
        }
        EXPECT_EQ(closings, 1);
        EXPECT_FALSE(data_after_closing);
        EXPECT_FALSE(ssh_table_is_connected(*table, id));
    }
    EXPECT_EQ(ssh_table_list_connections(*table).size(), static_cast<std::size_t>(kConnections));
    for (const auto& id : ids) {
        ssh_table_disconnect(*table, id);
    }
    EXPECT_TRUE(ssh_table_list_connections(*table).empty());
}

}  // namespace
}  // namespace termwick
