#pragma once

#include "ssh/connection_params.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace termwick::testing {

// The test user's credentials for the shared sshd: its password when there is one, else its key.
AuthMethod test_user_auth();

// Opens a file session on the shared sshd under the id; fails the test when it cannot.
void connect_to_shared_sshd(const std::string& connection_id);

// Opens a file session on a scripted server; fails the test when it cannot.
void connect_to_scripted_server(const std::string& connection_id, uint16_t port);

// A fresh, empty folder in the test user's home, owned by the test user.
std::string make_user_folder(const std::string& name);

// Writes the bytes to a local file owned by the test user.
void write_user_file(const std::string& path, const std::string& bytes);

std::string read_local_file(const std::string& path);
bool local_path_exists(const std::string& path);

// Lower-case hexadecimal digits of the bytes, two a byte.
std::string hex(const std::string& bytes);

// A file session on the shared sshd under the id, and a fresh user folder named after it, for each test.
class SessionWithFolder : public ::testing::Test {
protected:
    explicit SessionWithFolder(std::string id) : id_(std::move(id)) {}
    void SetUp() override;
    void TearDown() override;

    const std::string id_;
    std::string folder_;
};

}  // namespace termwick::testing
