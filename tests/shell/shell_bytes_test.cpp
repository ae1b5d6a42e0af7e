// Bytes between a page and the shell in pieces, and the dropped-file hand-off's answer.
#include "shell/byte_transfers.h"
#include "shell/dropped_files.h"

#include "common/base64.h"
#include "fixtures/sshd_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace termwick {
namespace {

std::vector<uint8_t> pattern(std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(255 - i % 256);
    }
    return bytes;
}

std::string base64_of(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
    return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, count));
}

// Everything the pieces fetched from a staged answer hold, in order.
std::vector<uint8_t> fetch_all(ByteTransfers& transfers, uint64_t staged, int& pieces) {
    std::vector<uint8_t> gathered;
    while (auto piece = transfers.next_piece(staged)) {
        ++pieces;
        const std::string bytes = base64_decode(*piece).value();
        gathered.insert(gathered.end(), bytes.begin(), bytes.end());
    }
    return gathered;
}

TEST(ByteTransfers, PiecesFromThePageGatherPerTransferInOrder) {
    ByteTransfers transfers;
    const auto first = pattern(3 * 256);
    const auto second = pattern(5);
    ASSERT_TRUE(transfers.append(7, first.size(), base64_of(first, 0, 300)).ok());
    ASSERT_TRUE(transfers.append(8, second.size(), base64_of(second, 0, 5)).ok());
    ASSERT_TRUE(transfers.append(7, first.size(), base64_of(first, 300, first.size() - 300)).ok());
    EXPECT_EQ(transfers.take(7), first);
    EXPECT_EQ(transfers.take(7), std::vector<uint8_t>{}) << "a transfer is handed out once";
    EXPECT_EQ(transfers.take(8), second);

    const auto refused = transfers.append(9, 4, "AQI");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().rfind("invalid bytes: ", 0), 0u) << refused.error();
}

TEST(ByteTransfers, AStagedAnswerGoesOutInPiecesAndIsThenForgotten) {
    struct Case {
        std::size_t size;
        int pieces;
    };
    for (const Case c : {Case{1, 1}, Case{ByteTransfers::kPieceBytes, 1}, Case{ByteTransfers::kPieceBytes + 1, 2},
                         Case{3 * ByteTransfers::kPieceBytes, 3}}) {
        ByteTransfers transfers;
        const auto bytes = pattern(c.size);
        const uint64_t staged = transfers.stage(bytes);
        ASSERT_NE(staged, 0u);
        int pieces = 0;
        EXPECT_EQ(fetch_all(transfers, staged, pieces), bytes) << c.size;
        EXPECT_EQ(pieces, c.pieces) << c.size;
        EXPECT_EQ(transfers.next_piece(staged), std::nullopt);
    }
    ByteTransfers transfers;
    EXPECT_EQ(transfers.stage({}), 0u) << "no bytes need no fetching";
    EXPECT_NE(transfers.stage({1}), transfers.stage({2}));
    EXPECT_EQ(transfers.next_piece(99), std::nullopt);
}

TEST(DroppedFiles, ArriveWithTheirNamesAndEveryByte) {
    const std::string folder = testing::make_temp_folder("dropped");
    const auto every = pattern(256);
    std::ofstream(folder + "/all.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(every.data()), static_cast<std::streamsize>(every.size()));
    std::ofstream(folder + "/empty");
    std::ofstream(folder + "/caf\xc3\xa9 \xff.txt") << "x";

    ByteTransfers transfers;
    const auto files = read_dropped_files({folder + "/all.bin", folder + "/empty", folder + "/caf\xc3\xa9 \xff.txt"}, transfers);
    const auto answer = nlohmann::json::parse(files);
    ASSERT_EQ(answer.size(), 3u) << files;
    EXPECT_EQ(answer[0]["name"], "all.bin");
    EXPECT_EQ(answer[0]["size"], 256);
    int pieces = 0;
    EXPECT_EQ(fetch_all(transfers, answer[0]["transfer"].get<uint64_t>(), pieces), every);
    EXPECT_EQ(answer[1], nlohmann::json({{"name", "empty"}, {"transfer", 0}, {"size", 0}}));
    EXPECT_EQ(answer[2]["name"], "caf\xc3\xa9 \xef\xbf\xbd.txt");
    EXPECT_EQ(fetch_all(transfers, answer[2]["transfer"].get<uint64_t>(), pieces), std::vector<uint8_t>{'x'});

}

TEST(DroppedFiles, AFolderOrAnUnreadableFileIsNamedAndTheOtherFilesStillArrive) {
    const std::string folder = testing::make_temp_folder("dropped");
    std::ofstream(folder + "/first.txt") << "1";
    std::ofstream(folder + "/last.txt") << "22";
    ByteTransfers transfers;
    const auto answer = nlohmann::json::parse(
        read_dropped_files({folder + "/first.txt", folder + "/gone", folder, folder + "/last.txt"}, transfers));
    ASSERT_EQ(answer.size(), 4u) << answer;
    int pieces = 0;
    EXPECT_EQ(answer[0]["name"], "first.txt");
    EXPECT_EQ(fetch_all(transfers, answer[0]["transfer"].get<uint64_t>(), pieces), std::vector<uint8_t>{'1'});
    EXPECT_EQ(answer[1]["name"], "gone");
    EXPECT_EQ(answer[1]["error"], "Failed to open file \u201c" + folder + "/gone\u201d: No such file or directory");
    EXPECT_EQ(answer[2], nlohmann::json({{"name", folder.substr(folder.rfind('/') + 1)}, {"folder", true}}));
    EXPECT_EQ(answer[3]["name"], "last.txt");
    EXPECT_EQ(fetch_all(transfers, answer[3]["transfer"].get<uint64_t>(), pieces), (std::vector<uint8_t>{'2', '2'}));
}

}  // namespace
}  // namespace termwick
