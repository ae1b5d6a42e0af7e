#include "sftp/sftp_test_support.h"

#include "fixtures/sshd_server.h"
#include "sftp/sftp_connection_table.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace termwick::testing {
namespace {

const passwd& test_user() {
    const passwd* entry = getpwnam(test_account().user.c_str());
    if (entry == nullptr) {
        throw std::runtime_error("the test user does not exist");
    }
    return *entry;
}

void give_to_test_user(const std::string& path) {
    const passwd& user = test_user();
    if (lchown(path.c_str(), user.pw_uid, user.pw_gid) != 0) {
        throw std::runtime_error("cannot hand " + path + " to the test user");
    }
}

}  // namespace

AuthMethod test_user_auth() {
    const TestAccount& account = test_account();
    if (account.password) {
        return PasswordAuth{*account.password};
    }
    return KeyAuth{account.ed25519_key, std::nullopt};
}

void connect_to_shared_sshd(SftpConnectionTable& table, const std::string& connection_id) {
    const Status connected = sftp_table_connect(table, connection_id, "127.0.0.1", shared_sshd().port(),
                                                test_account().user, test_user_auth());
    ASSERT_TRUE(connected.ok()) << connected.error();
}

void connect_to_scripted_server(SftpConnectionTable& table, const std::string& connection_id, uint16_t port) {
    const Status connected =
        sftp_table_connect(table, connection_id, "127.0.0.1", port, "anyone", PasswordAuth{"any"});
    ASSERT_TRUE(connected.ok()) << connected.error();
}

std::string make_user_folder(const std::string& name) {
    static std::atomic<int> counter{0};
    const std::string base = std::string(test_user().pw_dir) + "/sftp-tests";
    std::filesystem::create_directories(base);
    give_to_test_user(base);
    const std::string folder = base + "/" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    give_to_test_user(folder);
    return folder;
}

void write_user_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    give_to_test_user(path);
}

std::string random_bytes(std::size_t count, unsigned start) {
    std::mt19937 random(start);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::string read_local_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool local_path_exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string be32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string sftp_string(const std::string& bytes) { return be32(static_cast<uint32_t>(bytes.size())) + bytes; }

void SessionWithFolder::SetUp() {
    connect_to_shared_sshd(table_, id_);
    folder_ = make_user_folder(id_);
}

void SessionWithFolder::TearDown() { EXPECT_TRUE(sftp_table_disconnect(table_, id_).ok()); }

}  // namespace termwick::testing
