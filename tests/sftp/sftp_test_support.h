#pragma once

#include "fixtures/python_server.h"
#include "sftp/sftp_connection_table.h"
#include "ssh/connection_params.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace termwick::testing {

// The test user's credentials for the shared sshd: its password when there is one, else its key.
AuthMethod test_user_auth();

// Opens a file session on the shared sshd under the id; fails the test when it cannot.
void connect_to_shared_sshd(SftpConnectionTable& table, const std::string& connection_id);

// Opens a file session on a scripted server; fails the test when it cannot.
void connect_to_scripted_server(SftpConnectionTable& table, const std::string& connection_id, uint16_t port);

// A fresh, empty folder in the test user's home, owned by the test user.
std::string make_user_folder(const std::string& name);

// Writes the bytes to a local file owned by the test user.
void write_user_file(const std::string& path, const std::string& bytes);

std::string read_local_file(const std::string& path);
bool local_path_exists(const std::string& path);

// Lower-case hexadecimal digits of the bytes, two a byte.
std::string hex(const std::string& bytes);

// Bytes of a pseudo-random sequence that starts from `start`, the same for the same start.
std::string random_bytes(std::size_t count, unsigned start);

// Pieces of hand-made SFTP packets: a 32-bit number, most significant byte first, and a string
// (its length, then its bytes).
std::string be32(uint32_t value);
std::string sftp_string(const std::string& bytes);

// The call's answer, from a thread of its own. A call still running after the limit fails the test
// and ends the test program: it holds the file-session locks, so nothing after it could run. The
// scripted servers are stopped first, so nothing keeps the program's output open after it.
template <class Call>
auto finishes_within(std::chrono::seconds limit, Call call) -> decltype(call()) {
    std::packaged_task<decltype(call())()> task(std::move(call));
    auto answer = task.get_future();
    std::thread(std::move(task)).detach();
    if (answer.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the call did not end within " << limit.count() << " s";
        std::fflush(nullptr);
        stop_all_python_servers();
        std::_Exit(1);
    }
    return answer.get();
}

// A table of its own with a file session on the shared sshd under the id, and a fresh user folder named
// after it, for each test.
class SessionWithFolder : public ::testing::Test {
protected:
    explicit SessionWithFolder(std::string id) : id_(std::move(id)) {}
    void SetUp() override;
    void TearDown() override;

    SftpConnectionTable table_;
    const std::string id_;
    std::string folder_;
};

}  // namespace termwick::testing
