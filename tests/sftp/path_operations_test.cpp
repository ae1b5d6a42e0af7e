#include "sftp/path_operations.h"

#include "fixtures/sshd_server.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace termwick {
namespace {

using testing::be32;
using testing::hex;
using testing::local_path_exists;
using testing::read_local_file;
using testing::write_user_file;

class PathOperationsOnSshd : public testing::SessionWithFolder {
protected:
    PathOperationsOnSshd() : SessionWithFolder("paths") {}
};

TEST_F(PathOperationsOnSshd, DeletesFilesAndEmptyDirectories) {
    write_user_file(folder_ + "/file", "x");
    std::filesystem::create_directory(folder_ + "/dir");
    ASSERT_TRUE(sftp_table_delete(table_, id_, folder_ + "/file", false).ok());
    ASSERT_TRUE(sftp_table_delete(table_, id_, folder_ + "/dir", true).ok());
    EXPECT_FALSE(local_path_exists(folder_ + "/file"));
    EXPECT_FALSE(local_path_exists(folder_ + "/dir"));
}

TEST_F(PathOperationsOnSshd, RefusedDeletionsKeepEverything) {
    EXPECT_EQ(sftp_table_delete(table_, id_, folder_ + "/missing", false).error(),
              "Failed to delete file: [SFTP(2)] no such file");

    std::filesystem::create_directory(folder_ + "/full");
    write_user_file(folder_ + "/full/inside", "kept");
    EXPECT_EQ(sftp_table_delete(table_, id_, folder_ + "/full", true).error(),
              "Failed to delete directory: [Session(-31)] SFTP Protocol Error");
    EXPECT_EQ(read_local_file(folder_ + "/full/inside"), "kept");

    const auto as_file = sftp_table_delete(table_, id_, folder_ + "/full", false);
    ASSERT_FALSE(as_file.ok());
    EXPECT_TRUE(as_file.error().starts_with("Failed to delete file: [SFTP(")) << as_file.error();
    EXPECT_TRUE(local_path_exists(folder_ + "/full/inside"));

    write_user_file(folder_ + "/plain", "kept");
    EXPECT_EQ(sftp_table_delete(table_, id_, folder_ + "/plain", true).error(),
              "Failed to delete directory: [Session(-31)] SFTP Protocol Error");
    EXPECT_EQ(read_local_file(folder_ + "/plain"), "kept");
}

TEST_F(PathOperationsOnSshd, CreatesDirectoriesWithMode755AndNamesUnchanged) {
    ASSERT_TRUE(sftp_table_create_dir(table_, id_, folder_ + "/made").ok());
    struct stat info {};
    ASSERT_EQ(stat((folder_ + "/made").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // A backslash is an ordinary character of the name.
    ASSERT_TRUE(sftp_table_create_dir(table_, id_, folder_ + "/back\\slash").ok());
    EXPECT_TRUE(local_path_exists(folder_ + "/back\\slash"));

    const auto again = sftp_table_create_dir(table_, id_, folder_ + "/made");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), "Failed to create directory: [SFTP(4)] failure");
    EXPECT_EQ(sftp_table_create_dir(table_, id_, folder_ + "/no/parent").error(),
              "Failed to create directory: [SFTP(2)] no such file");
}

TEST_F(PathOperationsOnSshd, RenamesAndLetsTheServerRefuseAnExistingTarget) {
    write_user_file(folder_ + "/old", "moved");
    ASSERT_TRUE(sftp_table_rename(table_, id_, folder_ + "/old", folder_ + "/new").ok());
    EXPECT_FALSE(local_path_exists(folder_ + "/old"));
    EXPECT_EQ(read_local_file(folder_ + "/new"), "moved");

    // The overwrite flag reaches only servers of version 5 and later; this one keeps both files.
    write_user_file(folder_ + "/other", "other");
    EXPECT_EQ(sftp_table_rename(table_, id_, folder_ + "/new", folder_ + "/other").error(),
              "Failed to rename: [SFTP(4)] failure");
    EXPECT_EQ(read_local_file(folder_ + "/new"), "moved");
    EXPECT_EQ(read_local_file(folder_ + "/other"), "other");

    EXPECT_EQ(sftp_table_rename(table_, id_, folder_ + "/missing", folder_ + "/x").error(),
              "Failed to rename: [SFTP(2)] no such file");
}

TEST_F(PathOperationsOnSshd, HomeIsTheServersRealPathOfDot) {
    auto home = sftp_table_get_home(table_, id_);
    ASSERT_TRUE(home.ok()) << home.error();
    EXPECT_EQ(home.value(), getpwnam(testing::test_account().user.c_str())->pw_dir);
}

// A user whose home is longer than the first real-path buffer, made for this test only.
class LongHomeUser {
public:
    LongHomeUser() {
        home_ = "/tmp/termwick-long-home-" + std::to_string(getpid());
        for (int i = 0; i < 3; ++i) {
            home_ += "/" + std::string(120, static_cast<char>('a' + i));
        }
        std::filesystem::create_directories(home_);
        run("useradd --no-create-home --home-dir " + home_ + " --shell /bin/sh --password '*' " + name_);
        const passwd* user = getpwnam(name_.c_str());
        if (user == nullptr || chown(home_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("cannot prepare the long-home user");
        }
        std::ofstream(testing::shared_sshd().folder() + "/authorized_keys/" + name_)
            << read_local_file(testing::test_account().ed25519_key + ".pub");
    }
    ~LongHomeUser() {
        run("userdel " + name_);
        std::filesystem::remove_all("/tmp/termwick-long-home-" + std::to_string(getpid()));
    }
    const std::string& name() const { return name_; }
    const std::string& home() const { return home_; }

private:
    static void run(const std::string& command) {
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            throw std::runtime_error("failed: " + command);
        }
    }
    std::string name_ = "twlonghome" + std::to_string(getpid() % 100000);
    std::string home_;
};

TEST(HomeOnSshd, LongHomeIsAnsweredWholeAndAFailedRequestGivesSlash) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to add a user";
    }
    LongHomeUser user;
    ASSERT_GT(user.home().size(), 256u);
    SftpConnectionTable table;
    const Status connected =
        sftp_table_connect(table, "long-home", "127.0.0.1", testing::shared_sshd().port(), user.name(),
                           KeyAuth{testing::test_account().ed25519_key, std::nullopt});
    ASSERT_TRUE(connected.ok()) << connected.error();
    auto home = sftp_table_get_home(table, "long-home");
    ASSERT_TRUE(home.ok()) << home.error();
    EXPECT_EQ(home.value(), user.home());

    // The server's working folder is gone, so it cannot resolve ".".
    std::filesystem::remove_all(user.home());
    auto fallback = sftp_table_get_home(table, "long-home");
    ASSERT_TRUE(fallback.ok()) << fallback.error();
    EXPECT_EQ(fallback.value(), "/");
    EXPECT_TRUE(sftp_table_disconnect(table, "long-home").ok());
}

TEST(HomeOnScriptedServer, AnswersWhatTheServerSaysOrSlash) {
    const std::string long_path = "/" + std::string(600, 'h');
    const std::string longest_path = "/" + std::string(200'000, 'h');
    const auto answering = [](const std::string& path) { return nlohmann::json{{"realpath_hex", hex(path)}}; };
    constexpr uint8_t kStatus = 101;
    // Status 0, an empty message and an empty language tag.
    const nlohmann::json bare_success_reply = {{"type", kStatus}, {"body_hex", hex(be32(0) + be32(0) + be32(0))}};
    const nlohmann::json bare_success = {{"replies", {{"realpath", bare_success_reply}}}};
    struct Case {
        const char* name;
        nlohmann::json script;
        std::string home;
        std::size_t requests;
    };
    const Case cases[] = {
        {"long path, asked again with larger buffers", answering(long_path), long_path, 4},
        {"path near the largest packet", answering(longest_path), longest_path, 12},
        {"empty path", answering(""), "", 1},
        {"not UTF-8", answering("/h\xFF"), "/h\xEF\xBF\xBD", 1},
        {"refused", nlohmann::json{{"fail", {{"realpath", 2}}}}, "/", 1},
        {"bare success status, no path", bare_success, "/", 1},
    };
    for (const Case& c : cases) {
        testing::ScriptedSftpServer server(c.script);
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "home", server.port());
        auto home = sftp_table_get_home(table, "home");
        ASSERT_TRUE(home.ok()) << c.name << ": " << home.error();
        EXPECT_EQ(home.value(), c.home) << c.name;
        EXPECT_EQ(server.requests().size(), c.requests) << c.name;
        EXPECT_TRUE(sftp_table_disconnect(table, "home").ok());
    }
}

TEST(HomeOnScriptedServer, RefusedRealPathOfTheFirstRequestIsARefusal) {
    // The first request of a session has the id 0, which once read as a success status.
    testing::ScriptedSftpServer server(nlohmann::json{{"fail", {{"realpath", 2}}}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "refused-home", server.port());
    const auto outcome =
        with_sftp_connection(table, "refused-home", [](SftpConnection& connection) -> Result<std::string> {
            char target[128];
            const int rc =
                libssh2_sftp_symlink_ex(connection.raw_sftp(), ".", 1, target, sizeof target, LIBSSH2_SFTP_REALPATH);
            return std::to_string(rc) + " " + std::to_string(libssh2_sftp_last_error(connection.raw_sftp()));
        });
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), std::to_string(LIBSSH2_ERROR_SFTP_PROTOCOL) + " 2");
    EXPECT_TRUE(sftp_table_disconnect(table, "refused-home").ok());
}

TEST(PathOperationsOnScriptedServer, RefusalsShowTheStatusWhereTheyShould) {
    testing::ScriptedSftpServer server(nlohmann::json{{"fail", {{"remove", 3}, {"rmdir", 18}, {"mkdir", 5}, {"rename", 2147483648ll}}}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "refusals", server.port());
    EXPECT_EQ(sftp_table_delete(table, "refusals", "/f", false).error(),
              "Failed to delete file: [SFTP(3)] permission denied");
    EXPECT_EQ(sftp_table_delete(table, "refusals", "/d", true).error(),
              "Failed to delete directory: [Session(-31)] SFTP Protocol Error");
    EXPECT_EQ(sftp_table_create_dir(table, "refusals", "/d").error(),
              "Failed to create directory: [SFTP(5)] bad message");
    EXPECT_EQ(sftp_table_rename(table, "refusals", "/a", "/b").error(),
              "Failed to rename: [Session(-2147483648)] no other error listed");
    EXPECT_TRUE(sftp_table_disconnect(table, "refusals").ok());
}

}  // namespace
}  // namespace termwick
