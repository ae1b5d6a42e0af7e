#include "sftp/file_operations.h"

#include "common/base64.h"
#include "fixtures/process_memory.h"
#include "fixtures/sshd_server.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace termwick {
namespace {

using testing::local_path_exists;
using testing::random_bytes;
using testing::read_local_file;
using testing::write_user_file;

std::vector<uint8_t> as_vector(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

unsigned mode_of(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class FileContentsOnSshd : public testing::SessionWithFolder {
protected:
    FileContentsOnSshd() : SessionWithFolder("contents") {}
};

TEST_F(FileContentsOnSshd, ReadsTextOrBinaryByTheFirst8192Bytes) {
    std::string zero_at_8192nd(9000, 'a');
    zero_at_8192nd[8191] = '\0';
    std::string zero_at_8193rd(9000, 'a');
    zero_at_8193rd[8192] = '\0';
    struct Case {
        const char* name;
        std::string bytes;
        bool binary;
        std::string text;
    };
    const Case cases[] = {
        {"empty", "", false, ""},
        {"zero as 8,192nd byte", zero_at_8192nd, true, base64_encode(zero_at_8192nd)},
        {"zero as 8,193rd byte", zero_at_8193rd, false, zero_at_8193rd},
        {"Latin-1", "na\xEFve caf\xE9\r\n", false, "na\xEF\xBF\xBDve caf\xEF\xBF\xBD\r\n"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF\xCE\xA3\n", false, "\xEF\xBB\xBF\xCE\xA3\n"},
    };
    for (const Case& c : cases) {
        const std::string path = folder_ + "/" + c.name;
        write_user_file(path, c.bytes);
        auto read = sftp_table_read_file(table_, id_, path);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
        EXPECT_EQ(read.value().path, path) << c.name;
        EXPECT_EQ(read.value().is_binary, c.binary) << c.name;
        EXPECT_EQ(read.value().content, c.text) << c.name;
    }
}

TEST_F(FileContentsOnSshd, BinaryReadRoundTripsThroughBase64) {
    // Larger than one read request, so the content comes in several pieces.
    std::string bytes(1, '\0');
    bytes += random_bytes(3 * 1024 * 1024 + 17, 3);
    write_user_file(folder_ + "/blob", bytes);
    // The path is answered as given, doubled slash and all.
    const std::string asked = folder_ + "//blob";
    auto read = sftp_table_read_file(table_, id_, asked);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value().path, asked);
    EXPECT_TRUE(read.value().is_binary);
    EXPECT_EQ(read.value().content.size(), (bytes.size() + 2) / 3 * 4);
    auto decoded = base64_decode(read.value().content);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(decoded.value() == bytes);

    ASSERT_TRUE(sftp_table_write_file(table_, id_, folder_ + "/copy", read.value().content, true).ok());
    EXPECT_TRUE(read_local_file(folder_ + "/copy") == bytes);
}

TEST_F(FileContentsOnSshd, DownloadAndUploadMoveTheBytesUnchanged) {
    const std::string bytes = random_bytes(2 * 1024 * 1024 + 5, 5);
    ASSERT_TRUE(sftp_table_upload(table_, id_, folder_ + "/up", as_vector(bytes)).ok());
    EXPECT_TRUE(read_local_file(folder_ + "/up") == bytes);
    EXPECT_EQ(mode_of(folder_ + "/up"), 0644u);
    auto downloaded = sftp_table_download(table_, id_, folder_ + "/up");
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    EXPECT_TRUE(downloaded.value() == as_vector(bytes));

    write_user_file(folder_ + "/empty", "");
    auto empty = sftp_table_download(table_, id_, folder_ + "/empty");
    ASSERT_TRUE(empty.ok()) << empty.error();
    EXPECT_TRUE(empty.value().empty());
}

TEST_F(FileContentsOnSshd, WritesCreateEmptyAndReplace) {
    const std::string path = folder_ + "/notes.txt";
    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "", false).ok());
    EXPECT_TRUE(local_path_exists(path));
    EXPECT_EQ(read_local_file(path), "");
    EXPECT_EQ(mode_of(path), 0644u);

    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "first line\r\nsecond \xCE\xA3 line\n", false).ok());
    EXPECT_EQ(read_local_file(path), "first line\r\nsecond \xCE\xA3 line\n");
    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "short", false).ok());
    EXPECT_EQ(read_local_file(path), "short");

    // An existing file keeps its permissions.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "", false).ok());
    EXPECT_EQ(read_local_file(path), "");
    EXPECT_EQ(mode_of(path), 0600u);

    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "AAEC/w==", true).ok());
    EXPECT_EQ(read_local_file(path), std::string("\x00\x01\x02\xFF", 4));

    ASSERT_TRUE(sftp_table_upload(table_, id_, path, {}).ok());
    EXPECT_EQ(read_local_file(path), "");
    ASSERT_TRUE(sftp_table_upload(table_, id_, folder_ + "/new-empty", {}).ok());
    EXPECT_TRUE(local_path_exists(folder_ + "/new-empty"));
}

TEST_F(FileContentsOnSshd, BadBase64LeavesTheFileUntouched) {
    const std::string path = folder_ + "/kept";
    write_user_file(path, "original");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QUJD\nQUJ", true).error(),
              "Failed to decode base64: Invalid byte 10, offset 4.");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QUJD\nQUJD", true).error(),
              "Failed to decode base64: Encoded text cannot have a 6-bit remainder.");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QU JD", true).error(),
              "Failed to decode base64: Encoded text cannot have a 6-bit remainder.");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QUJDQQ", true).error(),
              "Failed to decode base64: Invalid padding");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QR==", true).error(),
              "Failed to decode base64: Invalid last symbol 82, offset 1.");
    EXPECT_EQ(read_local_file(path), "original");
    EXPECT_EQ(sftp_table_write_file(table_, id_, folder_ + "/not-made", "A", true).error(),
              "Failed to decode base64: Encoded text cannot have a 6-bit remainder.");
    EXPECT_FALSE(local_path_exists(folder_ + "/not-made"));
}

TEST_F(FileContentsOnSshd, MissingFilesAndParentsFailWithTheServersStatus) {
    const std::string missing = folder_ + "/no-dir/file";
    EXPECT_EQ(sftp_table_read_file(table_, id_, missing).error(), "Failed to open file: [SFTP(2)] no such file");
    EXPECT_EQ(sftp_table_download(table_, id_, missing).error(), "Failed to open file: [SFTP(2)] no such file");
    EXPECT_EQ(sftp_table_write_file(table_, id_, missing, "x", false).error(),
              "Failed to create file: [SFTP(2)] no such file");
    EXPECT_EQ(sftp_table_upload(table_, id_, missing, {1}).error(),
              "Failed to create remote file: [SFTP(2)] no such file");
}

TEST_F(FileContentsOnSshd, RootOwnedFileIsRefusedToTheTestUser) {
    if (!testing::test_account().password) {
        GTEST_SKIP() << "needs root to make a file the test user may not touch";
    }
    const std::string path = folder_ + "/secret";
    write_user_file(path, "secret");
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(sftp_table_read_file(table_, id_, path).error(), "Failed to open file: [SFTP(3)] permission denied");
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "x", false).error(),
              "Failed to create file: [SFTP(3)] permission denied");
    EXPECT_EQ(sftp_table_upload(table_, id_, path, {}).error(),
              "Failed to create remote file: [SFTP(3)] permission denied");
    EXPECT_EQ(read_local_file(path), "secret");
}

TEST(FileContentsOnScriptedServer, FailedReadsAndWritesGiveTheMessageAlone) {
    testing::ScriptedSftpServer server(nlohmann::json{{"fail", {{"read", 3}, {"write", 8}}}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "scripted-io", server.port());
    EXPECT_EQ(sftp_table_read_file(table, "scripted-io", "/f").error(), "Failed to read file: permission denied");
    EXPECT_EQ(sftp_table_download(table, "scripted-io", "/f").error(), "Failed to read file: permission denied");
    EXPECT_EQ(sftp_table_write_file(table, "scripted-io", "/f", "data", false).error(),
              "Failed to write file: operation unsupported");
    EXPECT_EQ(sftp_table_upload(table, "scripted-io", "/f", {1, 2, 3}).error(),
              "Failed to write file: operation unsupported");
    // No bytes, no write request.
    EXPECT_TRUE(sftp_table_upload(table, "scripted-io", "/f", {}).ok());
    EXPECT_TRUE(sftp_table_disconnect(table, "scripted-io").ok());
}

TEST(FileContentsOnScriptedServer, AListedSizeBeyondTheBoundIsRefusedBeforeAnyRead) {
    constexpr uint64_t kBound = 1'000'000;
    for (unsigned long long size : {18446744073709551615ull, 9223372036854775808ull, kBound + 1ull}) {
        testing::ScriptedSftpServer server(nlohmann::json{{"fstat_size", size}, {"file_hex", testing::hex("ab")}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "huge", server.port());
        EXPECT_EQ(sftp_table_read_file(table, "huge", "/f", kBound).error(),
                  "Failed to read file: the file is larger than 1000000 bytes")
            << size;
        EXPECT_EQ(sftp_table_download(table, "huge", "/f", kBound).error(),
                  "Failed to read file: the file is larger than 1000000 bytes")
            << size;
        const auto requests = server.requests();
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "read"), 0) << size;
        EXPECT_TRUE(sftp_table_disconnect(table, "huge").ok());
    }
}

// Text bytes, so that the read answers them unchanged as its text.
std::string text_bytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

TEST(FileContentsOnScriptedServer, ShortReadsStillDeliverTheWholeFile) {
    struct Case {
        std::size_t size;
        std::size_t read_limit;
    };
    // Reads answered with a quarter of the file at most; fewer bytes than the library asks for at
    // once; one byte a read.
    for (const Case c : {Case{5'000, 1'250}, Case{200'000, 7'000}, Case{3'000, 1}}) {
        const std::string content = text_bytes(c.size);
        testing::ScriptedSftpServer server(nlohmann::json{
            {"file_hex", testing::hex(content)}, {"fstat_size", c.size}, {"read_limit", c.read_limit}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "short", server.port());
        auto read = sftp_table_read_file(table, "short", "/f");
        ASSERT_TRUE(read.ok()) << c.size << ": " << read.error();
        EXPECT_EQ(read.value().content.size(), c.size);
        EXPECT_TRUE(read.value().content == content) << c.size;
        auto downloaded = sftp_table_download(table, "short", "/f");
        ASSERT_TRUE(downloaded.ok()) << c.size << ": " << downloaded.error();
        EXPECT_EQ(downloaded.value().size(), c.size);
        EXPECT_TRUE(downloaded.value() == as_vector(content)) << c.size;
        EXPECT_TRUE(sftp_table_disconnect(table, "short").ok());
    }
}

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

TEST(FileContentsOnScriptedServer, AnAnnouncedSizeTakesNoMemoryBeyondTheBytesThatArrive) {
    constexpr unsigned long long kAnnounced = 12'000'000'000ull;
    constexpr long kBoundKib = 256 * 1024;  // loose: the announced size alone would be 11 GiB
    testing::ScriptedSftpServer server(
        nlohmann::json{{"file_hex", testing::hex("ten bytes!")}, {"fstat_size", kAnnounced}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "announced", server.port());
    testing::reset_peak_memory();
    const long before = testing::status_kib("VmHWM");
    auto downloaded = sftp_table_download(table, "announced", "/f", kAnnounced);
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    EXPECT_EQ(std::string(downloaded.value().begin(), downloaded.value().end()), "ten bytes!");
    // The thread sanitizer's shadow of the reserved address space counts as resident.
    if (!kThreadSanitizer) {
        EXPECT_LT(testing::status_kib("VmHWM") - before, kBoundKib);
    }
    EXPECT_TRUE(sftp_table_disconnect(table, "announced").ok());
}

}  // namespace
}  // namespace termwick
