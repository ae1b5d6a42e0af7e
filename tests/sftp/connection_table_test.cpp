#include "sftp/sftp_connection_table.h"

#include "fixtures/sshd_server.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_test_support.h"

#include <netinet/in.h>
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
std::vector<std::pair<std::string, std::string>> run_every_operation(const std::string& id, const std::string& path) {
    auto text = [](const auto& result) { return result.ok() ? std::string() : result.error(); };
    return {
        {"list_dir", text(sftp_table_list_dir(id, path))},
        {"read_file", text(sftp_table_read_file(id, path))},
        {"download", text(sftp_table_download(id, path))},
        {"write_file", text(sftp_table_write_file(id, path, "x", false))},
        {"write_file binary", text(sftp_table_write_file(id, path, "eA==", true))},
        {"upload", text(sftp_table_upload(id, path, {1, 2}))},
        {"delete directory", text(sftp_table_delete(id, path, true))},
        {"delete file", text(sftp_table_delete(id, path, false))},
        {"rename from", text(sftp_table_rename(id, path, "/tmp/ok"))},
        {"rename to", text(sftp_table_rename(id, "/tmp/ok", path))},
        {"create_dir", text(sftp_table_create_dir(id, path))},
        {"get_home", text(sftp_table_get_home(id))},
    };
}

int local_port(const std::string& id) {
    int port = -1;
    const Status looked = with_sftp_connection(id, [&](SftpConnection& connection) -> Status {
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
    for (const auto& [operation, text] : run_every_operation("never-opened", "/tmp")) {
        EXPECT_EQ(text, "Connection not found") << operation;
    }
    EXPECT_TRUE(sftp_table_disconnect("never-opened").ok());
    EXPECT_TRUE(sftp_table_disconnect("never-opened").ok());
}

TEST(SftpTable, IdsAreExactTextTheEmptyOneIncluded) {
    connect_to_shared_sshd("Case-Id");
    connect_to_shared_sshd("");
    EXPECT_EQ(sftp_table_list_dir("case-id", "/").error(), "Connection not found");
    EXPECT_EQ(sftp_table_list_dir("Case-Id ", "/").error(), "Connection not found");
    EXPECT_TRUE(sftp_table_list_dir("Case-Id", "/").ok());
    EXPECT_TRUE(sftp_table_list_dir("", "/").ok());

    EXPECT_TRUE(sftp_table_disconnect("Case-Id").ok());
    EXPECT_EQ(sftp_table_list_dir("Case-Id", "/").error(), "Connection not found");
    EXPECT_TRUE(sftp_table_list_dir("", "/").ok());
    EXPECT_TRUE(sftp_table_disconnect("Case-Id").ok());
    EXPECT_TRUE(sftp_table_disconnect("").ok());
}

TEST(SftpTable, ReplacingASessionEndsTheFirstConnectionBeforeAnswering) {
    connect_to_shared_sshd("replaced");
    const int first_port = local_port("replaced");
    ASSERT_TRUE(established_from(first_port));

    connect_to_shared_sshd("replaced");
    EXPECT_FALSE(established_from(first_port));
    const int second_port = local_port("replaced");
    EXPECT_NE(second_port, first_port);
    EXPECT_TRUE(established_from(second_port));
    EXPECT_TRUE(sftp_table_list_dir("replaced", "/").ok());

    EXPECT_TRUE(sftp_table_disconnect("replaced").ok());
    EXPECT_FALSE(established_from(second_port));
}

TEST(SftpTable, AFailingSecondConnectLeavesTheFirstInPlace) {
    connect_to_shared_sshd("kept");
    const int port = local_port("kept");
    const Status refused = sftp_table_connect("kept", "127.0.0.1", shared_sshd().port(), test_account().user,
                                              KeyAuth{"/nonexistent/key", std::nullopt});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().starts_with("Key authentication failed: ")) << refused.error();
    EXPECT_EQ(local_port("kept"), port);
    EXPECT_TRUE(sftp_table_list_dir("kept", "/").ok());
    EXPECT_TRUE(sftp_table_disconnect("kept").ok());
}

TEST(SftpTable, PathsWithAZeroCharacterAreRefusedBeforeSending) {
    testing::ScriptedSftpServer server(nlohmann::json::object());
    connect_to_scripted_server("zero", server.port());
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
    for (const auto& [operation, text] : run_every_operation("zero", std::string("/tmp/a\0b", 8))) {
        if (operation != "get_home") {
            EXPECT_EQ(text, prefixes.at(operation) + refusal) << operation;
        }
    }
    std::vector<std::string> sent = server.requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(requests_before.size()));
    EXPECT_EQ(sent, std::vector<std::string>{"realpath"});  // get_home's only
    EXPECT_TRUE(sftp_table_disconnect("zero").ok());
}

TEST(SftpTable, ReleaseOverADeadNetworkEndsSoonAndClosesTheSocket) {
    testing::SshdServer server;
    ASSERT_TRUE(sftp_table_connect("dead", "127.0.0.1", server.port(), test_account().user,
                                   testing::test_user_auth())
                    .ok());
    connect_to_shared_sshd("alive");
    const int port = local_port("dead");
    server.freeze_connections();

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sftp_table_disconnect("dead").ok());
    const auto waited = std::chrono::steady_clock::now() - start;
    // Each of the release's two waits on the server was up to 30 s; the bound is a few seconds.
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_FALSE(established_from(port));
    EXPECT_TRUE(sftp_table_get_home("alive").ok());
    EXPECT_TRUE(sftp_table_disconnect("alive").ok());
}

}  // namespace
}  // namespace termwick
