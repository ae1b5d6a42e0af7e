// The dropped-file hand-off's answer: names and every byte of the files.
#include "shell/dropped_files.h"

#include "common/base64.h"
#include "fixtures/sshd_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace termwick {
namespace {

TEST(DroppedFiles, ArriveWithTheirNamesAndEveryByte) {
    const std::string folder = testing::make_temp_folder("dropped");
    std::string every(256, '\0');
    for (std::size_t i = 0; i < every.size(); ++i) {
        every[i] = static_cast<char>(i);
    }
    std::ofstream(folder + "/all.bin", std::ios::binary) << every;
    std::ofstream(folder + "/empty");
    std::ofstream(folder + "/caf\xc3\xa9 \xff.txt") << "x";

    const auto files = read_dropped_files({folder + "/all.bin", folder + "/empty", folder + "/caf\xc3\xa9 \xff.txt"});
    const auto answer = nlohmann::json::parse(files);
    ASSERT_EQ(answer.size(), 3u) << files;
    EXPECT_EQ(answer[0]["name"], "all.bin");
    EXPECT_EQ(base64_decode(answer[0]["data"].get<std::string>()).value(), every);
    EXPECT_EQ(answer[1], nlohmann::json({{"name", "empty"}, {"data", ""}}));
    EXPECT_EQ(answer[2]["name"], "caf\xc3\xa9 \xef\xbf\xbd.txt");
    EXPECT_EQ(answer[2]["data"], "eA==");

}

TEST(DroppedFiles, AFolderOrAnUnreadableFileIsNamedAndTheOtherFilesStillArrive) {
    const std::string folder = testing::make_temp_folder("dropped");
    std::ofstream(folder + "/first.txt") << "1";
    std::ofstream(folder + "/last.txt") << "22";
    const auto answer =
        nlohmann::json::parse(read_dropped_files({folder + "/first.txt", folder + "/gone", folder, folder + "/last.txt"}));
    ASSERT_EQ(answer.size(), 4u) << answer;
    EXPECT_EQ(answer[0], nlohmann::json({{"name", "first.txt"}, {"data", "MQ=="}}));
    EXPECT_EQ(answer[1]["name"], "gone");
    EXPECT_EQ(answer[1]["error"], "Failed to open file \u201c" + folder + "/gone\u201d: No such file or directory");
    EXPECT_EQ(answer[2], nlohmann::json({{"name", folder.substr(folder.rfind('/') + 1)}, {"folder", true}}));
    EXPECT_EQ(answer[3], nlohmann::json({{"name", "last.txt"}, {"data", "MjI="}}));
}

}  // namespace
}  // namespace termwick
