#include "sftp/whole_file_bound.h"

#include "fixtures/process_memory.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace termwick {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(WholeFileBound, IsAQuarterOfTheAvailableMemoryAndAtMost4GiB) {
    struct Case {
        std::optional<uint64_t> available;
        uint64_t bound;
    };
    for (const Case c : {Case{std::nullopt, 4 * kGiB}, Case{64 * kGiB, 4 * kGiB}, Case{16 * kGiB, 4 * kGiB},
                         Case{2 * kGiB, kGiB / 2}, Case{1000, 250}, Case{0, 0}}) {
        EXPECT_EQ(whole_file_bound(c.available), c.bound) << (c.available ? *c.available : 0);
    }
    EXPECT_LE(whole_file_bound(), 4 * kGiB);
    EXPECT_GT(whole_file_bound(), 0u);
    EXPECT_EQ(file_too_large_text(1000), "the file is larger than 1000 bytes");
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizer = true;
#else
constexpr bool kSanitizer = false;
#endif

// Small enough to read in a moment, large enough that the buffer grows many times.
constexpr uint64_t kBound = 48 * 1024 * 1024;
const std::string kTooLarge = "Failed to read file: the file is larger than 50331648 bytes";

// Reads of a file that never ends stop at the bound with the read's own prefix, hold little more
// than the bound, and leave the session working.
void expect_stopped_at_the_bound(SftpConnectionTable& table, const std::string& id, const std::string& path,
                                 const std::string& listed_folder) {
    const std::function<std::string()> reads[] = {
        [&] { return sftp_table_read_file(table, id, path, kBound).error(); },
        [&] { return sftp_table_download(table, id, path, kBound).error(); },
    };
    for (const auto& read : reads) {
        testing::reset_peak_memory();
        const long before = testing::status_kib("VmHWM");
        EXPECT_EQ(testing::finishes_within(std::chrono::seconds(120), read), kTooLarge) << path;
        // The buffer and the one it grows from, with room; the sanitizers' own memory aside.
        if (!kSanitizer) {
            EXPECT_LT(testing::status_kib("VmHWM") - before, static_cast<long>(3 * kBound / 1024)) << path;
        }
        EXPECT_TRUE(sftp_table_list_dir(table, id, listed_folder).ok()) << path;
    }
}

class FileThatNeverEndsOnSshd : public testing::SessionWithFolder {
protected:
    FileThatNeverEndsOnSshd() : SessionWithFolder("endless") {}
};

TEST_F(FileThatNeverEndsOnSshd, DevZeroStopsAtTheBound) { expect_stopped_at_the_bound(table_, id_, "/dev/zero", folder_); }

TEST(FileThatNeverEndsOnScriptedServer, ServerAnsweringEveryReadStopsAtTheBound) {
    testing::ScriptedSftpServer server(nlohmann::json{{"endless", true}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "endless", server.port());
    expect_stopped_at_the_bound(table, "endless", "/f", "/");
    EXPECT_TRUE(sftp_table_disconnect(table, "endless").ok());
}

class WholeFileBoundOnSshd : public testing::SessionWithFolder {
protected:
    WholeFileBoundOnSshd() : SessionWithFolder("bound") {}
};

TEST_F(WholeFileBoundOnSshd, FileOfExactlyTheBoundIsReadWhole) {
    const std::string bytes = testing::random_bytes(1000, 9);
    testing::write_user_file(folder_ + "/f", bytes);
    auto downloaded = sftp_table_download(table_, id_, folder_ + "/f", 1000);
    ASSERT_TRUE(downloaded.ok()) << downloaded.error();
    EXPECT_EQ(std::string(downloaded.value().begin(), downloaded.value().end()), bytes);
    EXPECT_EQ(sftp_table_download(table_, id_, folder_ + "/f", 999).error(),
              "Failed to read file: the file is larger than 999 bytes");
    EXPECT_EQ(sftp_table_read_file(table_, id_, folder_ + "/f", 999).error(),
              "Failed to read file: the file is larger than 999 bytes");
}

TEST_F(WholeFileBoundOnSshd, Base64BeyondTheBoundIsRefusedBeforeDecoding) {
    const std::string path = folder_ + "/kept";
    testing::write_user_file(path, "original");
    // Twelve bytes' worth.
    EXPECT_EQ(sftp_table_write_file(table_, id_, path, "QUJDREVGR0hJSktM", true, 11).error(),
              "Failed to write file: the file is larger than 11 bytes");
    EXPECT_EQ(testing::read_local_file(path), "original");
    ASSERT_TRUE(sftp_table_write_file(table_, id_, path, "QUJDREVGR0hJSktM", true, 12).ok());
    EXPECT_EQ(testing::read_local_file(path), "ABCDEFGHIJKL");
}

}  // namespace
}  // namespace termwick
