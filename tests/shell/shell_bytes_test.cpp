// Bytes held for a page under handles, and the dropped-file hand-off's answer.
#include "shell/byte_transfers.h"
#include "shell/dropped_files.h"

#include "common/base64.h"
#include "fixtures/sshd_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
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

// Everything the pieces read from held bytes give, in order, until the handle is used up.
std::vector<uint8_t> read_all(ByteTransfers& transfers, uint64_t handle, int& pieces) {
    std::vector<uint8_t> gathered;
    for (auto piece = transfers.next_piece(handle); piece.ok(); piece = transfers.next_piece(handle)) {
        ++pieces;
        const std::string bytes = base64_decode(piece.value()).value();
        gathered.insert(gathered.end(), bytes.begin(), bytes.end());
    }
    return gathered;
}

std::vector<uint8_t> read_all(ByteTransfers& transfers, uint64_t handle) {
    int pieces = 0;
    return read_all(transfers, handle, pieces);
}

TEST(ByteTransfers, PiecesFromThePageGatherUnderTheirHandleInOrder) {
    ByteTransfers transfers;
    const auto first = pattern(3 * 256);
    const auto second = pattern(5);
    const uint64_t one = transfers.open(first.size()).value();
    const uint64_t two = transfers.open(second.size()).value();
    ASSERT_TRUE(transfers.append(one, base64_of(first, 0, 300)).ok());
    EXPECT_EQ(transfers.take(one).error(), "the bytes of handle " + std::to_string(one) + " have not all arrived");
    ASSERT_TRUE(transfers.append(two, base64_of(second, 0, 5)).ok());
    ASSERT_TRUE(transfers.append(one, base64_of(first, 300, first.size() - 300)).ok());
    EXPECT_EQ(transfers.take(one).value(), first);
    EXPECT_EQ(transfers.take(two).value(), second);
    EXPECT_EQ(transfers.open(0).value(), 0u) << "no bytes need no handle";
    EXPECT_EQ(transfers.take(0).value(), std::vector<uint8_t>{});

    // A refused piece lets the whole transfer go.
    for (const auto& [piece, text] : {std::pair{std::string("AQI"), std::string("invalid bytes: ")},
                                      std::pair{base64_of(pattern(5), 0, 5), std::string("invalid bytes: more than")}}) {
        const uint64_t handle = transfers.open(4).value();
        const auto refused = transfers.append(handle, piece);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().rfind(text, 0), 0u) << refused.error();
        EXPECT_FALSE(transfers.take(handle).ok());
    }
}

TEST(ByteTransfers, HeldBytesGoOutInPiecesAndTheHandleIsThenUsedUp) {
    struct Case {
        std::size_t size;
        int pieces;
    };
    for (const Case c : {Case{1, 1}, Case{ByteTransfers::kPieceBytes, 1}, Case{ByteTransfers::kPieceBytes + 1, 2},
                         Case{3 * ByteTransfers::kPieceBytes, 3}}) {
        ByteTransfers transfers;
        const auto bytes = pattern(c.size);
        const uint64_t handle = transfers.hold(bytes);
        ASSERT_NE(handle, 0u);
        int pieces = 0;
        EXPECT_EQ(read_all(transfers, handle, pieces), bytes) << c.size;
        EXPECT_EQ(pieces, c.pieces) << c.size;
        EXPECT_FALSE(transfers.next_piece(handle).ok());
    }
    ByteTransfers transfers;
    EXPECT_EQ(transfers.hold({}), 0u) << "no bytes need no handle";
    EXPECT_NE(transfers.hold({1}), transfers.hold({2}));
}

TEST(ByteTransfers, AHandleThisWindowDoesNotHoldIsRefusedWithItsReason) {
    ByteTransfers window;
    ByteTransfers other_window;
    const uint64_t used = window.hold({1, 2});
    ASSERT_TRUE(window.take(used).ok());
    const uint64_t released = window.hold({3});
    window.release(released);
    const uint64_t cleared = window.hold({4});
    window.clear();
    const uint64_t others = other_window.hold({5});
    const std::string not_held = " are not held for this window: used up, released, or another window's";
    for (const uint64_t handle : {used, released, cleared, others}) {
        EXPECT_EQ(window.take(handle).error(), "the bytes of handle " + std::to_string(handle) + not_held);
        EXPECT_EQ(window.next_piece(handle).error(), "the bytes of handle " + std::to_string(handle) + not_held);
    }
    EXPECT_EQ(window.take(1'000'000'000).error(), "no bytes were ever held under handle 1000000000");
    EXPECT_EQ(other_window.take(others).value(), std::vector<uint8_t>{5});
}

TEST(ByteTransfers, ASizeTheMachineCannotHoldIsRefusedBeforeAByteMoves) {
    ByteTransfers transfers;
    for (const std::size_t size : {std::size_t{1} << 50, SIZE_MAX}) {
        const auto opened = transfers.open(size);
        ASSERT_FALSE(opened.ok()) << size;
        EXPECT_EQ(opened.error().rfind("Not enough memory for the transfer: it needs ", 0), 0u) << opened.error();
    }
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
    EXPECT_EQ(read_all(transfers, answer[0]["handle"].get<uint64_t>()), every);
    EXPECT_EQ(answer[1], nlohmann::json({{"name", "empty"}, {"handle", 0}, {"size", 0}}));
    EXPECT_EQ(answer[2]["name"], "caf\xc3\xa9 \xef\xbf\xbd.txt");
    EXPECT_EQ(read_all(transfers, answer[2]["handle"].get<uint64_t>()), std::vector<uint8_t>{'x'});
}

// Only regular files are read: a named pipe would block the window for ever, a device would be
// read without end. Each other item is named with its reason, and the files after it still arrive.
TEST(DroppedFiles, AnythingButARegularFileIsNamedAndTheOtherFilesStillArrive) {
    const std::string folder = testing::make_temp_folder("dropped");
    std::ofstream(folder + "/first.txt") << "1";
    std::ofstream(folder + "/last.txt") << "22";
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
    ByteTransfers transfers;
    const auto answer = nlohmann::json::parse(read_dropped_files(
        {folder + "/first.txt", folder + "/gone", folder, folder + "/pipe", "/dev/zero", folder + "/last.txt"},
        transfers));
    ASSERT_EQ(answer.size(), 6u) << answer;
    EXPECT_EQ(answer[0]["name"], "first.txt");
    EXPECT_EQ(read_all(transfers, answer[0]["handle"].get<uint64_t>()), std::vector<uint8_t>{'1'});
    EXPECT_EQ(answer[1], nlohmann::json({{"name", "gone"}, {"error", "Cannot upload gone: No such file or directory"}}));
    EXPECT_EQ(answer[2], nlohmann::json({{"name", folder.substr(folder.rfind('/') + 1)}, {"folder", true}}));
    EXPECT_EQ(answer[3], nlohmann::json({{"name", "pipe"},
                                         {"error", "Cannot upload pipe: it is a named pipe; only regular files can be uploaded"}}));
    EXPECT_EQ(answer[4],
              nlohmann::json({{"name", "zero"},
                              {"error", "Cannot upload zero: it is a character device; only regular files can be uploaded"}}));
    EXPECT_EQ(answer[5]["name"], "last.txt");
    EXPECT_EQ(read_all(transfers, answer[5]["handle"].get<uint64_t>()), (std::vector<uint8_t>{'2', '2'}));
}

}  // namespace
}  // namespace termwick
