// A write that stalls while the channel holds part of a write request, driven through the library
// itself: the close that follows, once the server reads again, must finish that request first,
// or the server reads the close as the rest of the write and never answers.
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>

namespace termwick {
namespace {

// Smaller than the server's channel window, so the first piece of a write request, cut by the
// window, does not fit into the sockets while the server does not read.
constexpr int kSocketBuffer = 2048;
constexpr int kWindow = 10'000;
constexpr int kServerPause = 3;  // s
constexpr long kStallLimit = 1'000;  // ms
constexpr long kAnswerLimit = 10'000;  // ms

TEST(StalledWrite, CloseAfterTimedOutWriteFinishesTheCutRequestAndTheSessionAnswers) {
    testing::ScriptedSftpServer server(
        {{"window", kWindow},
         {"receive_buffer", kSocketBuffer},
         {"pause_reading", {{"request", "open"}, {"seconds", kServerPause}}}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "stalled", server.port());
    SftpConnection& connection = table.entries.at("stalled")->connection;
    ASSERT_EQ(setsockopt(connection.session->socket(), SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer), 0);
    LIBSSH2_SESSION* session = connection.raw_session();
    LIBSSH2_SFTP* sftp = connection.raw_sftp();

    libssh2_session_set_timeout(session, kStallLimit);
    LIBSSH2_SFTP_HANDLE* file = libssh2_sftp_open_ex(sftp, "/f", 2, LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT, 0644,
                                                     LIBSSH2_SFTP_OPENFILE);
    ASSERT_NE(file, nullptr);
    const std::string bytes(100'000, 'w');
    EXPECT_EQ(libssh2_sftp_write(file, bytes.data(), bytes.size()), LIBSSH2_ERROR_TIMEOUT);

    // The network is healthy again.
    std::this_thread::sleep_for(std::chrono::seconds(kServerPause));
    libssh2_session_set_timeout(session, kAnswerLimit);
    EXPECT_EQ(libssh2_sftp_close_handle(file), 0) << "the server did not answer the close";
    std::string path(256, '\0');
    EXPECT_EQ(libssh2_sftp_realpath(sftp, ".", path.data(), static_cast<unsigned>(path.size())), 1)
        << "the server did not answer the request after the close";
    EXPECT_TRUE(sftp_table_disconnect(table, "stalled").ok());
}

}  // namespace
}  // namespace termwick
