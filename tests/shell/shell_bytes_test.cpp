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

    auto files = read_dropped_files({folder + "/all.bin", folder + "/empty", folder + "/caf\xc3\xa9 \xff.txt"});
    ASSERT_TRUE(files.ok()) << files.error();
    const auto answer = nlohmann::json::parse(files.value());
    ASSERT_EQ(answer.size(), 3u) << files.value();
    EXPECT_EQ(answer[0]["name"], "all.bin");
    EXPECT_EQ(base64_decode(answer[0]["data"].get<std::string>()).value(), every);
    EXPECT_EQ(answer[1], nlohmann::json({{"name", "empty"}, {"data", ""}}));
    EXPECT_EQ(answer[2]["name"], "caf\xc3\xa9 \xef\xbf\xbd.txt");
    EXPECT_EQ(answer[2]["data"], "eA==");

    struct Unreadable {
        std::vector<std::string> paths;
        std::string named;
    };
    for (const Unreadable& c : {Unreadable{{folder + "/all.bin", folder + "/gone", folder + "/empty"}, folder + "/gone"},
                                Unreadable{{folder}, folder}}) {
        auto failed = read_dropped_files(c.paths);
        ASSERT_FALSE(failed.ok()) << c.named;
        EXPECT_EQ(failed.error().rfind("Failed to read the dropped file " + c.named + ": ", 0), 0u) << failed.error();
    }
}

}  // namespace
}  // namespace termwick
