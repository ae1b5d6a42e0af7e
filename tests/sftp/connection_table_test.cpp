#include "sftp/sftp_connection_table.h"

#include "fixtures/sshd_server.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_test_support.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

namespace termwick {
namespace {

using testing::connect_to_scripted_server;
using testing::connect_to_shared_sshd;
using testing::shared_sshd;
using testing::test_account;

// Every file operation on the id, each with the text it answered (empty for a success).
std::vector<std::pair<std::string, std::string>> run_every_operation(SftpConnectionTable& table, const std::string& id,
                                                                     const std::string& path) {
    auto text = [](const auto& result) { return result.ok() ? std::string() : result.error(); };
    return {
        {"list_dir", text(sftp_table_list_dir(table, id, path))},
        {"read_file", text(sftp_table_read_file(table, id, path))},
        {"download", text(sftp_table_download(table, id, path))},
        {"write_file", text(sftp_table_write_file(table, id, path, "x", false))},
        {"write_file binary", text(sftp_table_write_file(table, id, path, "eA==", true))},
        {"upload", text(sftp_table_upload(table, id, path, {1, 2}))},
        {"delete directory", text(sftp_table_delete(table, id, path, true))},
        {"delete file", text(sftp_table_delete(table, id, path, false))},
        {"rename from", text(sftp_table_rename(table, id, path, "/tmp/ok"))},
        {"rename to", text(sftp_table_rename(table, id, "/tmp/ok", path))},
        {"create_dir", text(sftp_table_create_dir(table, id, path))},
        {"get_home", text(sftp_table_get_home(table, id))},
    };
}

int local_port(SftpConnectionTable& table, const std::string& id) {
    int port = -1;
    const Status looked = with_sftp_connection(table, id, [&](SftpConnection& connection) -> Status {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        getsockname(connection.session->socket(), reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        return {};
    });
    EXPECT_TRUE(looked.ok()) << looked.error();
    return port;
}

// Whether this machine has an established TCP connection from the local port.
bool established_from(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const int local_port = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
            if (local_port == port && state == "01") {
                return true;
            }
        }
    }
    return false;
}

TEST(SftpTable, UnknownIdsAreNotFoundAndDisconnectSucceeds) {
    SftpConnectionTable table;
    for (const auto& [operation, text] : run_every_operation(table, "never-opened", "/tmp")) {
        EXPECT_EQ(text, "Connection not found") << operation;
    }
    EXPECT_TRUE(sftp_table_disconnect(table, "never-opened").ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "never-opened").ok());
}

TEST(SftpTable, IdsAreExactTextTheEmptyOneIncluded) {
    SftpConnectionTable table;
    connect_to_shared_sshd(table, "Case-Id");
    connect_to_shared_sshd(table, "");
    EXPECT_EQ(sftp_table_list_dir(table, "case-id", "/").error(), "Connection not found");
    EXPECT_EQ(sftp_table_list_dir(table, "Case-Id ", "/").error(), "Connection not found");
    EXPECT_TRUE(sftp_table_list_dir(table, "Case-Id", "/").ok());
    EXPECT_TRUE(sftp_table_list_dir(table, "", "/").ok());

    EXPECT_TRUE(sftp_table_disconnect(table, "Case-Id").ok());
    EXPECT_EQ(sftp_table_list_dir(table, "Case-Id", "/").error(), "Connection not found");
    EXPECT_TRUE(sftp_table_list_dir(table, "", "/").ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "Case-Id").ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "").ok());
}

TEST(SftpTable, ReplacingASessionEndsTheFirstConnectionBeforeAnswering) {
    SftpConnectionTable table;
    connect_to_shared_sshd(table, "replaced");
    const int first_port = local_port(table, "replaced");
    ASSERT_TRUE(established_from(first_port));

    connect_to_shared_sshd(table, "replaced");
    EXPECT_FALSE(established_from(first_port));
    const int second_port = local_port(table, "replaced");
    EXPECT_NE(second_port, first_port);
    EXPECT_TRUE(established_from(second_port));
    EXPECT_TRUE(sftp_table_list_dir(table, "replaced", "/").ok());

    EXPECT_TRUE(sftp_table_disconnect(table, "replaced").ok());
    EXPECT_FALSE(established_from(second_port));
}

TEST(SftpTable, AFailingSecondConnectLeavesTheFirstInPlace) {
    SftpConnectionTable table;
    connect_to_shared_sshd(table, "kept");
    const int port = local_port(table, "kept");
    const Status refused = sftp_table_connect(table, "kept", "127.0.0.1", shared_sshd().port(), test_account().user,
                                              KeyAuth{"/nonexistent/key", std::nullopt});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Key authentication failed: ")) << refused.error();
    EXPECT_EQ(local_port(table, "kept"), port);
    EXPECT_TRUE(sftp_table_list_dir(table, "kept", "/").ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "kept").ok());
}

TEST(SftpTable, TwoTablesKeepTheirSessionsApartUnderTheSameId) {
    SftpConnectionTable first;
    SftpConnectionTable second;
    connect_to_shared_sshd(first, "same-id");
    EXPECT_EQ(sftp_table_list_dir(second, "same-id", "/").error(), "Connection not found");

    connect_to_shared_sshd(second, "same-id");
    const int first_port = local_port(first, "same-id");
    EXPECT_NE(local_port(second, "same-id"), first_port);
    EXPECT_TRUE(sftp_table_disconnect(second, "same-id").ok());
    EXPECT_EQ(sftp_table_get_home(second, "same-id").error(), "Connection not found");
    EXPECT_TRUE(established_from(first_port));
    EXPECT_TRUE(sftp_table_list_dir(first, "same-id", "/").ok());
    EXPECT_TRUE(sftp_table_disconnect(first, "same-id").ok());
}

TEST(SftpTable, PathsWithAZeroCharacterAreRefusedBeforeSending) {
    testing::ScriptedSftpServer server(nlohmann::json::object());
    SftpConnectionTable table;
    connect_to_scripted_server(table, "zero", server.port());
    const std::string refusal = "[Session(-34)] path provided contains a 0 byte";
    const std::map<std::string, std::string> prefixes = {
        {"list_dir", "Failed to read directory: "},     {"read_file", "Failed to open file: "},
        {"download", "Failed to open file: "},          {"write_file", "Failed to create file: "},
        {"write_file binary", "Failed to create file: "}, {"upload", "Failed to create remote file: "},
        {"delete directory", "Failed to delete directory: "}, {"delete file", "Failed to delete file: "},
        {"rename from", "Failed to rename: "},          {"rename to", "Failed to rename: "},
        {"create_dir", "Failed to create directory: "},
    };
    const std::vector<std::string> requests_before = server.requests();
    for (const auto& [operation, text] : run_every_operation(table, "zero", std::string("/tmp/a\0b", 8))) {
        if (operation != "get_home") {
            EXPECT_EQ(text, prefixes.at(operation) + refusal) << operation;
        }
    }
    std::vector<std::string> sent = server.requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(requests_before.size()));
    EXPECT_EQ(sent, std::vector<std::string>{"realpath"});  // get_home's only
    EXPECT_TRUE(sftp_table_disconnect(table, "zero").ok());
}

TEST(SftpTable, ReleaseOverADeadNetworkEndsSoonAndClosesTheSocket) {
    testing::SshdServer server;
    SftpConnectionTable table;
    ASSERT_TRUE(sftp_table_connect(table, "dead", "127.0.0.1", server.port(), test_account().user,
                                   testing::test_user_auth())
                    .ok());
    connect_to_shared_sshd(table, "alive");
    const int port = local_port(table, "dead");
    server.freeze_connections();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sftp_table_disconnect(table, "dead").ok());
    const auto waited = std::chrono::steady_clock::now() - start;
    // Each of the release's two waits on the server was up to 30 s; the bound is a few seconds.
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_FALSE(established_from(port));
    EXPECT_TRUE(sftp_table_get_home(table, "alive").ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "alive").ok());
}

// A server that has stopped altogether (its process is stopped: the kernel still takes the bytes,
// nothing answers): closing its file session does not wait for it.
TEST(SftpDisconnect, DoesNotWaitForAStoppedServer) {
    const std::string id = "stopped-server";
    SftpConnectionTable table;
    testing::ScriptedSftpServer server(nlohmann::json::object());
    connect_to_scripted_server(table, id, server.port());
    ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
    const auto started = std::chrono::steady_clock::now();
    const Status closed = sftp_table_disconnect(table, id);
    const auto took = std::chrono::steady_clock::now() - started;
    ::kill(server.pid(), SIGCONT);
    EXPECT_TRUE(closed.ok());
    // A hang check, not a measurement: the release used to wait for the server to answer its close.
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace termwick
