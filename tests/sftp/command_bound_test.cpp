// Servers that cut a reply short, frame it with a wrong length or stop answering: each file
// command answers within one bound, and the session, whose replies can no longer be followed,
// answers later commands at once.
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <tuple>
#include <vector>

namespace termwick {
namespace {

using testing::hex;
using testing::sftp_string;
using Clock = std::chrono::steady_clock;

// Well under two waits of 30 s, well over one.
constexpr std::chrono::seconds kCommandHang{40};
// A command on a session already ended sends nothing and waits for nothing.
constexpr std::chrono::seconds kAtOnce{5};
constexpr uint8_t kStatus = 101;
constexpr uint8_t kData = 103;
constexpr uint8_t kName = 104;

const std::string kEnded = "File session ended: a reply from the server could not be read, so the session was closed; "
                           "connect again";
const std::string kContent = "0123456789abcdef";

// The first 9 bytes of the reply (its length, type and request id), then nothing more.
nlohmann::json cut_then_silent(uint8_t type, const std::string& body) {
    return {{"type", type}, {"body_hex", hex(body)}, {"cut", 9}, {"then_silent", true}};
}
// A data reply whose length field is off by `delta`, then nothing more. Its last four bytes,
// read as the next reply's length when the field is short, announce a reply that never comes.
nlohmann::json data_with_length_off_by(int delta) {
    return {{"type", kData},
            {"body_hex", hex(sftp_string("abcdefgh" + testing::be32(16)))},
            {"length_delta", delta},
            {"then_silent", true}};
}
const nlohmann::json kNoAnswer = {{"raw_hex", ""}, {"then_silent", true}};
const std::string kOkStatus = testing::be32(0) + sftp_string("") + sftp_string("");
const std::string kOneName = testing::be32(1) + sftp_string("a") + sftp_string("a") + testing::be32(0);

struct BoundCase {
    const char* name;
    nlohmann::json script;
    const char* operation;
    std::string answer;
    // The client socket's send buffer, when it is made small.
    int send_buffer = 0;
};

const std::vector<uint8_t> kUpload(300'000, 7);

std::string answer_of(const Status& status) { return status.ok() ? "ok" : status.error(); }
template <class Value>
std::string answer_of(const Result<Value>& result) {
    return result.ok() ? "ok" : result.error();
}

std::string run(SftpConnectionTable& table, const std::string& id, const std::string& operation) {
    if (operation == "write_file") return answer_of(sftp_table_write_file(table, id, "/f", "text", false));
    if (operation == "upload") return answer_of(sftp_table_upload(table, id, "/f", kUpload));
    if (operation == "download") return answer_of(sftp_table_download(table, id, "/f"));
    if (operation == "list_dir") return answer_of(sftp_table_list_dir(table, id, "/d"));
    return answer_of(sftp_table_read_file(table, id, "/f"));
}

nlohmann::json replying(const char* request, const nlohmann::json& reply) {
    return {{"file_hex", hex(kContent)}, {"replies", {{request, reply}}}};
}

const std::string kTimedOut = "Timed out waiting on socket";

const BoundCase kCases[] = {
    {"write cut short", replying("write", cut_then_silent(kStatus, kOkStatus)), "write_file",
     "Failed to write file: " + kTimedOut},
    {"write cut short", replying("write", cut_then_silent(kStatus, kOkStatus)), "upload",
     "Failed to write file: " + kTimedOut},
    {"read cut short", replying("read", cut_then_silent(kData, sftp_string(kContent))), "read_file",
     "Failed to read file: " + kTimedOut},
    {"read cut short", replying("read", cut_then_silent(kData, sftp_string(kContent))), "download",
     "Failed to read file: " + kTimedOut},
    {"listing cut short", replying("readdir", cut_then_silent(kName, kOneName)), "list_dir",
     "Failed to read directory: [Session(-9)] " + kTimedOut},
    {"read length short", replying("read", data_with_length_off_by(-4)), "read_file", ""},
    {"read length long", replying("read", data_with_length_off_by(4)), "read_file", ""},
    {"read length short", replying("read", data_with_length_off_by(-4)), "download", ""},
    {"read length long", replying("read", data_with_length_off_by(4)), "download", ""},
    {"listing unanswered", replying("readdir", kNoAnswer), "list_dir",
     "Failed to read directory: [Session(-9)] " + kTimedOut},
    // The server stops reading the connection for longer than the bound once the file is open;
    // with buffers smaller than its window, a write request is cut off half sent.
    {"upload stalled",
     {{"window", 10'000}, {"receive_buffer", 2048}, {"pause_reading", {{"request", "open"}, {"seconds", 45}}}},
     "upload",
     "Failed to write file: " + kTimedOut,
     2048},
};

struct Outcome {
    std::string answer;
    Clock::duration took;
    std::string home;
    Clock::duration home_took;
    std::string later;
    Clock::duration later_took;
};

template <class Call>
std::pair<std::string, Clock::duration> timed(Call call) {
    const auto start = Clock::now();
    std::string answer = testing::finishes_within(std::chrono::seconds(120), call);
    return {answer, Clock::now() - start};
}

Outcome run_case(const BoundCase& c, int index) {
    testing::ScriptedSftpServer server(c.script);
    SftpConnectionTable table;
    const std::string id = "bound-" + std::to_string(index);
    testing::connect_to_scripted_server(table, id, server.port());
    if (c.send_buffer != 0) {
        const int socket = table.entries.at(id)->connection.session->socket();
        EXPECT_EQ(setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &c.send_buffer, sizeof c.send_buffer), 0);
    }
    Outcome outcome;
    std::tie(outcome.answer, outcome.took) = timed([&] { return run(table, id, c.operation); });
    std::tie(outcome.home, outcome.home_took) = timed([&] {
        auto home = sftp_table_get_home(table, id);
        return home.ok() ? home.value() : home.error();
    });
    std::tie(outcome.later, outcome.later_took) =
        timed([&] { return answer_of(sftp_table_create_dir(table, id, "/d")); });
    EXPECT_TRUE(sftp_table_disconnect(table, id).ok());
    return outcome;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The cases run side by side, each on a table of its own, as each lasts up to the bound.
TEST(CommandBound, HostileReplyEndsTheCommandWithinOneBoundAndTheSessionAtOnce) {
    std::vector<std::future<Outcome>> outcomes;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        outcomes.push_back(std::async(std::launch::async, run_case, std::cref(kCases[i]), static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const BoundCase& c = kCases[i];
        const Outcome o = outcomes[i].get();
        const std::string name = std::string(c.name) + " → " + c.operation;
        std::printf("%-40s %6.1f s  %s\n%-40s %6.1f s  get_home %s, then %s (%.1f s)\n", name.c_str(),
                    seconds(o.took), o.answer.c_str(), "", seconds(o.home_took), o.home.c_str(), o.later.c_str(),
                    seconds(o.later_took));
        EXPECT_LT(o.took, kCommandHang) << name;
        if (c.answer.empty()) {
            const std::string prefix = "Failed to read file: ";
            EXPECT_TRUE(o.answer.starts_with(prefix)) << name << ": " << o.answer;
        } else {
            EXPECT_EQ(o.answer, c.answer) << name;
        }
        EXPECT_EQ(o.home, "/") << name;
        EXPECT_LT(o.home_took, kAtOnce) << name;
        EXPECT_EQ(o.later, kEnded) << name;
        EXPECT_LT(o.later_took, kAtOnce) << name;
    }
}

}  // namespace
}  // namespace termwick
