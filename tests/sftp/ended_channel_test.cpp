#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace termwick {
namespace {

using testing::be32;
using testing::hex;

constexpr std::chrono::seconds kLimit{20};
constexpr uint8_t kName = 104;
constexpr uint8_t kData = 103;

// The start of a reply that announces 100 bytes; the channel ends before the rest.
std::string cut_reply(uint8_t type) { return be32(100) + std::string(1, static_cast<char>(type)) + be32(0) + "ab"; }

// The answer of one operation, as the text a page would see: "ok: ..." or the failure.
std::string answer_of(const std::function<Result<std::string>()>& operation) {
    auto answer = operation();
    return answer.ok() ? "ok: " + answer.value() : answer.error();
}

TEST(ChannelEndingInAReply, OperationFailsWithItsOwnPrefix) {
    const std::string id = "ended";
    SftpConnectionTable table;
    struct Case {
        const char* request;
        std::string raw;
        std::function<Result<std::string>()> operation;
        std::string answer_start;
    };
    const Case cases[] = {
        {"readdir", cut_reply(kName),
         [&]() -> Result<std::string> {
             auto listed = sftp_table_list_dir(table, id, "/d");
             if (!listed.ok()) return Failure{listed.error()};
             return std::to_string(listed.value().size());
         },
         "Failed to read directory: [Session(-26)] "},
        {"read", cut_reply(kData),
         [&]() -> Result<std::string> {
             auto read = sftp_table_read_file(table, id, "/f");
             if (!read.ok()) return Failure{read.error()};
             return read.value().content;
         },
         "Failed to read file: "},
        {"read", be32(100).substr(0, 3),
         [&]() -> Result<std::string> {
             auto bytes = sftp_table_download(table, id, "/f");
             if (!bytes.ok()) return Failure{bytes.error()};
             return std::to_string(bytes.value().size());
         },
         "Failed to read file: "},
        // The home answers "/" for every failure.
        {"realpath", cut_reply(kName), [&] { return sftp_table_get_home(table, id); }, "ok: /"},
    };
    for (const Case& c : cases) {
        testing::ScriptedSftpServer server(nlohmann::json{
            {"replies", {{c.request, {{"raw_hex", hex(c.raw)}, {"end_channel", true}}}}}});
        testing::connect_to_scripted_server(table, id, server.port());
        const std::string answer = testing::finishes_within(kLimit, [&] { return answer_of(c.operation); });
        EXPECT_TRUE(answer.starts_with(c.answer_start)) << c.request << ": " << answer;
        EXPECT_TRUE(sftp_table_disconnect(table, id).ok());
    }
}

}  // namespace
}  // namespace termwick
