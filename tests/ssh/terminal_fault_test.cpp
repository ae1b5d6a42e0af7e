#include "asyncssh_server.h"
#include "fixtures/recording_shell.h"
#include "terminal_support.h"

#include "ssh/connection_info.h"
#include "ssh/output_reader.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <thread>

namespace termwick {
namespace {

using testing::AsyncsshServer;
using testing::RecordingShell;
using testing::write_text;

ConnectionParams params_for(const AsyncsshServer& server) {
    return ConnectionParams{"127.0.0.1", server.port(), "anyone", PasswordAuth{"any"}};
}

TEST(TerminalFaults, RefusedPseudoTerminalStoresNothing) {
    AsyncsshServer server("refuse-pty");
    SshConnectionTable table;
    const auto id = ssh_table_connect(table, params_for(server));
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.error(), "Failed to request PTY: [Session(-22)] Unable to complete request for channel request-pty");
    EXPECT_TRUE(ssh_table_list_connections(table).empty());
}

TEST(TerminalFaults, ExtendedDataIsMergedAndTheShellsEndIsNoticed) {
    AsyncsshServer server("stderr-exit");
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<RecordingShell>();
    const auto id = ssh_table_connect(*table, params_for(server));
    ASSERT_TRUE(id.ok()) << id.error();
    ssh_table_start_reader(table, id.value(), shell);
    ASSERT_TRUE(shell->wait_for_closed(id.value()));
    EXPECT_EQ(shell->output_of(id.value()), "out-1\r\nerr-1\r\nout-2\r\n");
    EXPECT_FALSE(ssh_table_is_connected(*table, id.value()));
    ssh_table_disconnect(*table, id.value());
}

// Bytes in the session's socket, not yet taken by the library.
int socket_backlog(SshConnectionTable& table, const std::string& id) {
    LockedConnection connection(table, id);
    int waiting = 0;
    ::ioctl(connection->session->socket(), FIONREAD, &waiting);
    return waiting;
}

TEST(TerminalFaults, WaitingOutputLeavesInFullBuffersInOrder) {
    constexpr int kBurstBytes = 200'000;
    AsyncsshServer server("burst");
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<RecordingShell>();
    const auto id = ssh_table_connect(*table, params_for(server));
    ASSERT_TRUE(id.ok()) << id.error();
    {
        // Room for the whole burst while no reader takes it.
        LockedConnection connection(*table, id.value());
        const int room = 4 * 1024 * 1024;
        ::setsockopt(connection->session->socket(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room);
    }
    ASSERT_TRUE(write_text(*table, id.value(), "go").ok());
    // The burst has arrived once the backlog holds at least its bytes and has stopped growing.
    int backlog = -1;
    for (int polls = 0; polls < 1000; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int now = socket_backlog(*table, id.value());
        if (now >= kBurstBytes && now == backlog) {
            break;
        }
        backlog = now;
    }
    ASSERT_GE(backlog, kBurstBytes);

    ssh_table_start_reader(table, id.value(), shell);
    ASSERT_TRUE(shell->wait_until([&](const auto& events) { return events.size() >= 4; }));
    ssh_table_disconnect(*table, id.value());
    ASSERT_TRUE(shell->wait_for_closed(id.value()));

    const auto events = shell->events();
    ASSERT_EQ(events.size(), 5u);
    std::string joined;
    const std::size_t sizes[] = {65'536, 65'536, 65'536, 3'392};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].name, "ssh-data-" + id.value());
        const std::string bytes = testing::decode_byte_array(events[i].payload);
        EXPECT_EQ(bytes.size(), sizes[i]);
        joined += bytes;
    }
    ASSERT_EQ(joined.size(), static_cast<std::size_t>(kBurstBytes));
    for (int i = 0; i < kBurstBytes; ++i) {
        ASSERT_EQ(static_cast<uint8_t>(joined[i]), i % 251) << "byte " << i;
    }
    EXPECT_EQ(events[4].name, "ssh-closed-" + id.value());
}

TEST(TerminalFaults, RsaKeyLoginSurvivesSignatureAlgorithmsListedTwice) {
    AsyncsshServer server("duplicate-sig-algs");
    SshConnectionTable table;
    const auto& account = testing::test_account();
    const auto id = ssh_table_connect(
        table, ConnectionParams{"127.0.0.1", server.port(), "anyone", KeyAuth{account.rsa_key, account.rsa_passphrase}});
    ASSERT_TRUE(id.ok()) << id.error();
    ssh_table_disconnect(table, id.value());
}

// Waits until the server has shut the connection down (its end of file is in the socket).
bool wait_for_peer_shutdown(SshConnectionTable& table, const std::string& id) {
    LockedConnection connection(table, id);
    pollfd watched{connection->session->socket(), POLLRDHUP, 0};
    return ::poll(&watched, 1, 10'000) == 1 && (watched.revents & POLLRDHUP);
}

TEST(TerminalFaults, OutputThatArrivedBeforeADroppedConnectionIsAllDelivered) {
    constexpr int kDropBytes = 5'000;
    AsyncsshServer server("output-then-drop");
    auto table = std::make_shared<SshConnectionTable>();
    auto shell = std::make_shared<RecordingShell>();
    const auto id = ssh_table_connect(*table, params_for(server));
    ASSERT_TRUE(id.ok()) << id.error();
    ASSERT_TRUE(write_text(*table, id.value(), "go").ok());
    // The output and the dropped connection wait together in the socket for the reader's first pass.
    ASSERT_TRUE(wait_for_peer_shutdown(*table, id.value()));

    ssh_table_start_reader(table, id.value(), shell);
    ASSERT_TRUE(shell->wait_for_closed(id.value()));
    const std::string output = shell->output_of(id.value());
    ASSERT_EQ(output.size(), static_cast<std::size_t>(kDropBytes));
    for (int i = 0; i < kDropBytes; ++i) {
        ASSERT_EQ(static_cast<uint8_t>(output[i]), i % 251) << "byte " << i;
    }
    EXPECT_EQ(shell->events().back().name, "ssh-closed-" + id.value());
    ssh_table_disconnect(*table, id.value());
}

}  // namespace
}  // namespace termwick
