// Writes to a server whose channel window is smaller than one write request, so the library
// sends requests in parts.
#include "fixtures/dropbear_server.h"
#include "fixtures/sshd_server.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>


namespace termwick {
namespace {

using testing::random_bytes;
using testing::read_local_file;

TEST(SmallChannelWindow, UploadsAndSavesArriveWholeAndTheSessionGoesOn) {
    if (!testing::test_account().password) {
        GTEST_SKIP() << "the server's logins need the test user's password (run as root)";
    }
    for (const unsigned window : {24'576u, 4'096u}) {
        SCOPED_TRACE("receive window " + std::to_string(window));
        testing::DropbearServer server({window});
        const std::string id = "small-window-" + std::to_string(window);
        SftpConnectionTable table;
        const Status connected = sftp_table_connect(table, id, "127.0.0.1", server.port(), testing::test_account().user,
                                                    testing::test_user_auth());
        ASSERT_TRUE(connected.ok()) << connected.error() << "\n" << server.log();
        const std::string folder = testing::make_user_folder("small-window");

        const std::string upload = random_bytes(6 * 1000 * 1000 + 7, window);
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
        EXPECT_TRUE(sftp_table_disconnect(table, id).ok());
    }
}

}  // namespace
}  // namespace termwick
