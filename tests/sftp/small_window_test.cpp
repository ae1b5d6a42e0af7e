// Writes to servers whose channel window is smaller than one write request, so the library
// sends requests in parts and must go on sending while acknowledgements wait.
#include "fixtures/dropbear_server.h"
#include "fixtures/sshd_server.h"
#include "fixtures/tinyssh_server.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

using testing::random_bytes;
using testing::read_local_file;

// An upload of several MB and a save arrive byte for byte, and the session goes on.
void expect_uploads_and_saves_arrive_whole(SftpConnectionTable& table, const std::string& id, unsigned start) {
    const std::string folder = testing::make_user_folder(id);

    const std::string upload = random_bytes(6 * 1000 * 1000 + 7, start);
    const Status uploaded =
        sftp_table_upload(table, id, folder + "/upload", std::vector<uint8_t>(upload.begin(), upload.end()));
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    EXPECT_TRUE(read_local_file(folder + "/upload") == upload) << "the uploaded bytes differ";

    std::string text(3 * 1000 * 1000, 'x');
    for (std::size_t i = 0; i < text.size(); i += 61) {
        text[i] = '\n';
    }
    const Status saved = sftp_table_write_file(table, id, folder + "/notes.txt", text, false);
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_TRUE(read_local_file(folder + "/notes.txt") == text) << "the saved text differs";

    auto entries = sftp_table_list_dir(table, id, folder);
    ASSERT_TRUE(entries.ok()) << entries.error();
    EXPECT_EQ(entries.value().size(), 2u);
}

bool runs_as_root() {
    // The servers below read keys only from the test user's own files, which only root can write.
    return testing::test_account().password.has_value();
}

KeyAuth test_key() { return KeyAuth{testing::test_account().ed25519_key, std::nullopt}; }

TEST(SmallChannelWindow, UploadsAndSavesToDropbearArriveWhole) {
    if (!runs_as_root()) {
        GTEST_SKIP() << "the server's logins need the test user's own files (run as root)";
    }
    for (const unsigned window : {24'576u, 4'096u}) {
        SCOPED_TRACE("receive window " + std::to_string(window));
        testing::DropbearServer server({window});
        SftpConnectionTable table;
        const std::string id = "small-window-" + std::to_string(window);
        const Status connected =
            sftp_table_connect(table, id, "127.0.0.1", server.port(), testing::test_account().user, test_key());
        ASSERT_TRUE(connected.ok()) << connected.error() << "\n" << server.log();
        expect_uploads_and_saves_arrive_whole(table, id, window);
        EXPECT_TRUE(sftp_table_disconnect(table, id).ok());
    }
}

TEST(SmallChannelWindow, UploadsAndSavesToTinysshdArriveWhole) {
    if (!runs_as_root()) {
        GTEST_SKIP() << "the server's logins need the test user's own files (run as root)";
    }
    testing::TinysshServer server;
    SftpConnectionTable table;
    const Status connected =
        sftp_table_connect(table, "tinysshd", "127.0.0.1", server.port(), testing::test_account().user, test_key());
    ASSERT_TRUE(connected.ok()) << connected.error() << "\n" << server.log();
    expect_uploads_and_saves_arrive_whole(table, "tinysshd", 5);
    EXPECT_TRUE(sftp_table_disconnect(table, "tinysshd").ok());
}

// A server that answers writes only once several wait: a client that stops sending until the
// oldest write is answered never gets an answer.
TEST(SmallChannelWindow, WritingGoesOnWhileAnswersWait) {
    testing::ScriptedSftpServer server(nlohmann::json{{"window", 24'576}, {"hold_write_acks", 4}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "held-answers", server.port());
    const std::string bytes = random_bytes(1000 * 1000, 9);
    const Status uploaded = testing::finishes_within(std::chrono::seconds(20), [&] {
        return sftp_table_upload(table, "held-answers", "/f", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    });
    EXPECT_TRUE(uploaded.ok()) << uploaded.error();
    const std::string text(1000 * 1000, 'y');
    const Status saved = testing::finishes_within(
        std::chrono::seconds(20), [&] { return sftp_table_write_file(table, "held-answers", "/f", text, false); });
    EXPECT_TRUE(saved.ok()) << saved.error();
    EXPECT_TRUE(sftp_table_disconnect(table, "held-answers").ok());
}

}  // namespace
}  // namespace termwick
