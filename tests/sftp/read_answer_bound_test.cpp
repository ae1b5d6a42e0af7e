#include "sftp/file_content.h"

#include "fixtures/process_memory.h"
#include "fixtures/sanitizers.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace termwick {
namespace {

// The size is known before the answer is built, and the answer is what the JSON library would write.
TEST(FileContentAnswer, SizeIsKnownBeforeItIsBuiltAndTheTextIsTheLibrarys) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string every_byte;
    for (int c = 1; c < 256; ++c) {
        every_byte += static_cast<char>(c);
    }
    const Case cases[] = {
        {"empty", ""},
        {"control", std::string(1 << 20, '\x01')},
        {"invalid", std::string(1000, '\xFF')},
        {"every byte but zero", every_byte},
        {"escapes", "\"\\\b\f\n\r\t/\x7F\x1F"},
        {"truncated sequences", "a\xE2\x82 \xF0\x9F\x98 \xC3"},
        {"valid", "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"zero late", std::string(8192, 'a') + std::string(1, '\0') + "\x01"},
        {"binary", std::string("\x01\0\xFF", 3)},
        {"binary of each remainder", std::string("\0\0\0\0", 4)},
    };
    for (const std::string path : {"/f", "/x \"y\"/\xC3\xA9\x01"}) {
        for (const Case& c : cases) {
            const FileContent content = make_file_content(path, c.bytes);
            const std::string answer = serialize_file_content(content);
            EXPECT_EQ(file_content_json_size(path, c.bytes), answer.size()) << c.name;
            nlohmann::ordered_json json;
            json["path"] = content.path;
            json["content"] = content.content;
            json["is_binary"] = content.is_binary;
            EXPECT_EQ(answer, json.dump()) << c.name;
        }
    }
    // Six characters a control byte.
    EXPECT_EQ(file_content_json_size("/f", std::string(1 << 20, '\x01')), 6'291'500u);
}

// A file that is larger than it was listed, or than its server says, stops at the most bytes the
// reader takes, as it is read.
TEST(ReadMostBytesOnScriptedServer, AFalseOrMissingSizeStopsWhileReading) {
    const std::string content = testing::random_bytes(5000, 3);
    for (const nlohmann::json& listed : {nlohmann::json(10), nlohmann::json(nullptr)}) {
        testing::ScriptedSftpServer server(nlohmann::json{{"fstat_size", listed}, {"file_hex", testing::hex(content)}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "false-size", server.port());
        EXPECT_EQ(sftp_table_read_file(table, "false-size", "/f", whole_file_bound(), 1000).error(),
                  "Failed to read file: the file is larger than 1000 bytes")
            << listed;
        const auto whole = sftp_table_read_file(table, "false-size", "/f", whole_file_bound(), 5000);
        ASSERT_TRUE(whole.ok()) << whole.error();
        EXPECT_EQ(whole.value().content, make_file_content("/f", content).content);
        EXPECT_TRUE(sftp_table_disconnect(table, "false-size").ok());
    }
}

class ReadAnswerBoundOnSshd : public testing::SessionWithFolder {
protected:
    ReadAnswerBoundOnSshd() : SessionWithFolder("answer-bound") {}
};

// Files under the bound whose answer is not: control bytes take six characters each in the JSON
// text, invalid bytes three (U+FFFD), quotes two, and base64 four for three.
TEST_F(ReadAnswerBoundOnSshd, TheAnswerNotTheFileIsBounded) {
    constexpr uint64_t kBound = 4096;
    const std::string kRefused = "Failed to read file: the file's text would be larger than 4096 bytes";
    struct Case {
        const char* name;
        std::string bytes;
        bool fits;
    };
    const Case cases[] = {
        {"control", std::string(1000, '\x01'), false},
        {"few-control", std::string(600, '\x01'), true},
        {"invalid", std::string(1400, '\xFF'), false},
        {"few-invalid", std::string(1200, '\xFF'), true},
        {"quotes", std::string(2100, '"'), false},
        {"backslashes", std::string(2100, '\\'), false},
        {"line-breaks", std::string(1800, '\n'), true},
        {"binary", std::string(1, '\0') + std::string(3099, 'b'), false},
        {"small-binary", std::string(1, '\0') + std::string(2899, 'b'), true},
        {"plain", std::string(3900, 'a'), true},
    };
    for (const Case& c : cases) {
        const std::string path = folder_ + "/" + c.name;
        testing::write_user_file(path, c.bytes);
        ASSERT_LT(c.bytes.size(), kBound) << c.name;
        const auto read = sftp_table_read_file(table_, id_, path, kBound);
        if (c.fits) {
            ASSERT_TRUE(read.ok()) << c.name << ": " << read.error();
            const std::string answer = serialize_file_content(read.value());
            EXPECT_LE(answer.size(), kBound) << c.name;
            EXPECT_EQ(answer, serialize_file_content(make_file_content(path, c.bytes))) << c.name;
        } else {
            EXPECT_EQ(read.ok() ? "answered " + std::to_string(serialize_file_content(read.value()).size()) +
                                      " bytes"
                                : read.error(),
                      kRefused)
                << c.name;
        }
    }
    // The session goes on.
    EXPECT_TRUE(sftp_table_read_file(table_, id_, folder_ + "/plain", kBound).ok());
}

// The bytes, the text and the answer are not all held at once, and none grows past its size: the
// peak is about the text and the answer, not the text, a copy of it and an answer grown by doubling.
TEST_F(ReadAnswerBoundOnSshd, AnAnswerOfUndecodableBytesHoldsLittleMoreThanItsText) {
    if (testing::kSanitizedBuild) {
        GTEST_SKIP() << "the sanitizers' own memory";
    }
    constexpr std::size_t kMiB = 1024 * 1024;
    const std::string path = folder_ + "/undecodable";
    testing::write_user_file(path, std::string(8 * kMiB, '\xFF'));
    testing::reset_peak_memory();
    const long before = testing::status_kib("VmHWM");
    std::size_t answer_size = 0;
    {
        auto read = sftp_table_read_file(table_, id_, path);
        ASSERT_TRUE(read.ok()) << read.error();
        answer_size = serialize_file_content(read.value()).size();
    }
    EXPECT_EQ(answer_size, 24 * kMiB + 42 + path.size());
    EXPECT_LT(testing::status_kib("VmHWM") - before, static_cast<long>(answer_size * 5 / 2 / 1024));
}

TEST_F(ReadAnswerBoundOnSshd, AFileThatGrewSinceItWasListedStopsAtTheMostBytes) {
    const std::string path = folder_ + "/growing.log";
    testing::write_user_file(path, "short");
    const auto listing = sftp_table_list_dir(table_, id_, folder_);
    ASSERT_TRUE(listing.ok()) << listing.error();
    ASSERT_EQ(listing.value().at(0).size, 5u);
    testing::write_user_file(path, std::string(1001, 'x'));
    EXPECT_EQ(sftp_table_read_file(table_, id_, path, whole_file_bound(), 1000).error(),
              "Failed to read file: the file is larger than 1000 bytes");
    // The smaller of the two bounds counts.
    EXPECT_EQ(sftp_table_read_file(table_, id_, path, 900, 1000).error(),
              "Failed to read file: the file is larger than 900 bytes");
    EXPECT_TRUE(sftp_table_read_file(table_, id_, path, whole_file_bound(), 1001).ok());
}

}  // namespace
}  // namespace termwick
