#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/connection_info.h"
#include "ssh/output_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace termwick {
namespace {

using testing::RecordingShell;
using testing::test_user_params;
using testing::write_text;

// A table of its own, one connection to the shared sshd's test user and its reader.
class TerminalConnection : public ::testing::Test {
protected:
    std::string connect_and_read() {
        auto id = ssh_table_connect(*table, test_user_params());
        EXPECT_TRUE(id.ok()) << id.error();
        if (!id.ok()) {
            return {};
        }
        ssh_table_start_reader(table, id.value(), shell);
        return id.value();
    }

    void TearDown() override {
        for (const auto& info : ssh_table_list_connections(*table)) {
            ssh_table_disconnect(*table, info.id);
            EXPECT_TRUE(shell->wait_for_closed(info.id));
        }
    }

    std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
};

TEST_F(TerminalConnection, CommandOutputArrivesAsDataEvents) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    // The marker is split in the command so that its echo does not match.
    ASSERT_TRUE(write_text(*table, id, "echo mark''er-$((6*7))\n").ok());
    EXPECT_TRUE(shell->wait_for_output(id, "marker-42"));
    for (const auto& event : shell->events_named("ssh-data-" + id)) {
        EXPECT_TRUE(std::regex_match(event.payload, std::regex(R"(\[\d{1,3}(,\d{1,3})*\])"))) << event.payload;
    }
    EXPECT_TRUE(ssh_table_is_connected(*table, id));
}

TEST_F(TerminalConnection, PseudoTerminalStartsAt80x24AndFollowsResizes) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(write_text(*table, id, "stty size\n").ok());
    EXPECT_TRUE(shell->wait_for_output(id, "24 80"));
    ASSERT_TRUE(ssh_table_resize(*table, id, 132, 43).ok());
    ASSERT_TRUE(ssh_table_resize(*table, id, 132, 43).ok());  // the same size again is sent too
    ASSERT_TRUE(write_text(*table, id, "stty size\n").ok());
    EXPECT_TRUE(shell->wait_for_output(id, "43 132"));
}

TEST_F(TerminalConnection, EmptyWriteSucceeds) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(ssh_table_write(*table, id, {}).ok());
    ASSERT_TRUE(write_text(*table, id, "echo af''ter\n").ok());
    EXPECT_TRUE(shell->wait_for_output(id, "after"));
}

TEST_F(TerminalConnection, DisconnectRemovesTheEntryAndEndsTheReaderOnce) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    ssh_table_disconnect(*table, id);
    ASSERT_TRUE(shell->wait_for_closed(id));
    ssh_table_disconnect(*table, id);  // a second time does nothing

    EXPECT_FALSE(ssh_table_is_connected(*table, id));
    EXPECT_TRUE(ssh_table_list_connections(*table).empty());
    EXPECT_EQ(write_text(*table, id, "x").error(), "Connection not found");
    const auto events = shell->events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().name, "ssh-closed-" + id);
    EXPECT_EQ(events.back().payload, "null");
    EXPECT_EQ(shell->events_named("ssh-closed-" + id).size(), 1u);
}

TEST_F(TerminalConnection, ShellExitDeliversAllOutputThenClosesAndTheEntryStays) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(write_text(*table, id, "seq 1 3000; echo last''-line; exit\n").ok());
    ASSERT_TRUE(shell->wait_for_closed(id));

    const std::string output = shell->output_of(id);
    EXPECT_NE(output.find("2999\r\n3000\r\nlast-line"), std::string::npos);
    const auto events = shell->events();
    EXPECT_EQ(events.back().name, "ssh-closed-" + id);
    EXPECT_EQ(shell->events_named("ssh-closed-" + id).size(), 1u);

    EXPECT_FALSE(ssh_table_is_connected(*table, id));
    const auto listed = ssh_table_list_connections(*table);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, id);
    EXPECT_FALSE(listed[0].connected);
}

TEST_F(TerminalConnection, KilledServerConnectionClosesButTheEntryStaysConnected) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    // The shell's parent is the server process of this connection.
    ASSERT_TRUE(write_text(*table, id, "kill -9 $PPID\n").ok());
    ASSERT_TRUE(shell->wait_for_closed(id));

    EXPECT_TRUE(ssh_table_is_connected(*table, id));
    ASSERT_EQ(ssh_table_list_connections(*table).size(), 1u);
    // The broken connection still answers its operations, with the library's cause.
    EXPECT_TRUE(write_text(*table, id, "x").error().starts_with("Failed to write: ")) ;
    EXPECT_TRUE(ssh_table_is_connected(*table, id));
}

TEST_F(TerminalConnection, ListingShowsEveryConnectionWithItsParameters) {
    EXPECT_TRUE(ssh_table_list_connections(*table).empty());
    const std::string first = connect_and_read();
    const std::string second = connect_and_read();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);

    auto listed = ssh_table_list_connections(*table);
    ASSERT_EQ(listed.size(), 2u);
    std::vector<std::string> ids = {listed[0].id, listed[1].id};
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> expected = {first, second};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    for (const auto& info : listed) {
        EXPECT_EQ(info.host, "127.0.0.1");
        EXPECT_EQ(info.port, testing::shared_sshd().port());
        EXPECT_EQ(info.username, testing::test_account().user);
        EXPECT_TRUE(info.connected);
    }
}

TEST_F(TerminalConnection, IdsAreExactKeys) {
    const std::string id = connect_and_read();
    ASSERT_FALSE(id.empty());
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const std::string& other : {upper, id + " ", id.substr(1), std::string()}) {
        EXPECT_EQ(write_text(*table, other, "x").error(), "Connection not found");
        EXPECT_EQ(ssh_table_resize(*table, other, 80, 24).error(), "Connection not found");
        EXPECT_FALSE(ssh_table_is_connected(*table, other));
        ssh_table_disconnect(*table, other);
    }
    EXPECT_TRUE(ssh_table_is_connected(*table, id));
}

TEST_F(TerminalConnection, ReaderOfAnUnknownIdClosesAtOnce) {
    ssh_table_start_reader(table, "no-such-id", shell);
    ASSERT_TRUE(shell->wait_for_closed("no-such-id"));
    ASSERT_EQ(shell->events().size(), 1u);
}

TEST_F(TerminalConnection, FailedConnectStoresNothing) {
    ConnectionParams wrong = test_user_params();
    wrong.auth = KeyAuth{"/nonexistent/key", std::nullopt};
    const auto id = ssh_table_connect(*table, std::move(wrong));
    ASSERT_FALSE(id.ok());
    EXPECT_TRUE(id.error().starts_with("Key authentication failed: ")) << id.error();
    EXPECT_TRUE(ssh_table_list_connections(*table).empty());
}

TEST(TerminalTable, ProcessWideTableIsMadeOnce) {
    std::vector<std::shared_ptr<SshConnectionTable>> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = ssh_table_init(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& table : seen) {
        EXPECT_EQ(table, seen[0]);
    }
}

}  // namespace
}  // namespace termwick
