#include "sftp/child_process.h"
#include "sftp/file_operations.h"
#include "sftp/path_operations.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace termwick {
namespace {

using testing::be32;
using testing::hex;

// Well inside the 30 s that one wait on a server may last.
constexpr std::chrono::seconds kLimit{20};
constexpr uint8_t kStatus = 101;

// A status packet with its type and request id, and nothing after them.
const nlohmann::json kStatusWithoutCode = {{"type", kStatus}, {"body_hex", ""}};
// A packet that says it is zero bytes long.
const nlohmann::json kZeroLengthPacket = {{"raw_hex", hex(be32(0))}};

std::string answer_of(const Status& status) { return status.ok() ? "ok" : status.error(); }
template <class Value>
std::string answer_of(const Result<Value>& result) {
    return result.ok() ? "ok" : result.error();
}

struct MalformedCase {
    const char* request;
    nlohmann::json reply;
    const char* operation;
    std::string answer;
    // Whether the file session still answers afterwards: a reply whose length is wrong leaves
    // nothing that can be framed again, and the session is ended.
    bool session_goes_on;
};

// An upload of several write requests, so that one is cut off half sent when the first answer
// comes.
const std::vector<uint8_t> kUpload(3'000'000, 7);

const MalformedCase kCases[] = {
    {"write", kStatusWithoutCode, "write_file", "Failed to write file: FXP write packet too short", true},
    {"write", kStatusWithoutCode, "upload", "Failed to write file: FXP write packet too short", true},
    {"fstat", kStatusWithoutCode, "download", "Failed to read file: SFTP fstat packet too short", true},
    {"fstat", kZeroLengthPacket, "download", "Failed to read file: Invalid SFTP packet size", false},
    {"fstat", kZeroLengthPacket, "read_file", "Failed to read file: Invalid SFTP packet size", false},
};

std::string run(SftpConnectionTable& table, const std::string& id, const std::string& operation) {
    if (operation == "write_file") return answer_of(sftp_table_write_file(table, id, "/f", "text", false));
    if (operation == "upload") return answer_of(sftp_table_upload(table, id, "/f", kUpload));
    if (operation == "download") return answer_of(sftp_table_download(table, id, "/f"));
    return answer_of(sftp_table_read_file(table, id, "/f"));
}

TEST(MalformedReply, OperationEndsAtOnceWithItsOwnPrefix) {
    const std::string id = "malformed";
    SftpConnectionTable table;
    for (const MalformedCase& c : kCases) {
        const std::string name = std::string(c.request) + " → " + c.operation + ": ";
        testing::ScriptedSftpServer server(nlohmann::json{{"replies", {{c.request, c.reply}}}});
        testing::connect_to_scripted_server(table, id, server.port());
        EXPECT_EQ(testing::finishes_within(kLimit, [&] { return run(table, id, c.operation); }), c.answer) << name;
        // The next request either gets its answer or fails at once.
        const std::string next = testing::finishes_within(kLimit, [&] {
            return answer_of(sftp_table_create_dir(table, id, "/d"));
        });
        if (c.session_goes_on) {
            EXPECT_EQ(next, "ok") << name;
        } else {
            EXPECT_EQ(next, kSessionEnded) << name;
        }
        EXPECT_TRUE(sftp_table_disconnect(table, id).ok());
    }
}

TEST(MalformedReply, ProcessThatRanTheOperationEndsWhenItsInputCloses) {
    for (const MalformedCase& c : kCases) {
        if (std::string(c.operation) != "upload" && std::string(c.operation) != "download") {
            continue;
        }
        const std::string name = std::string(c.request) + " → " + c.operation + ": ";
        testing::ScriptedSftpServer server(nlohmann::json{{"replies", {{c.request, c.reply}}}});
        testing::ChildProcess probe({SFTP_EXIT_PROBE, std::to_string(server.port()), c.operation});
        EXPECT_EQ(probe.line_within(kLimit), c.answer) << name;
        probe.close_input();
        EXPECT_TRUE(probe.ends_within(std::chrono::seconds(5))) << name;
    }
}

}  // namespace
}  // namespace termwick
