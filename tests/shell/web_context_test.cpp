// The web context's data and cache folders: private to the user before the engine writes there;
// the web processes' memory limit for the machine, and settings the engine takes as given.
#include "shell/web_context.h"

#include "config/embedded_files.h"
#include "config/identity.h"
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace termwick {
namespace {

mode_t mode_of(const std::string& path) {
    struct stat info{};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

class WebContextFolders : public ::testing::Test {
protected:
    void SetUp() override {
        previous_umask_ = ::umask(022);
        data_ = *app_data_folder();
        cache_ = std::string(g_get_user_cache_dir()) + "/" + std::string(kAppIdentifier);
        std::filesystem::remove_all(data_);
        std::filesystem::remove_all(cache_);
    }
    void TearDown() override { ::umask(previous_umask_); }

    void make_context() {
        EmbeddedFiles files{std::span<const EmbeddedFile>{}};
        auto context = make_web_context(files);
        ASSERT_TRUE(context.ok()) << context.error();
        g_object_unref(context.value());
    }

    mode_t previous_umask_ = 0;
    std::string data_;
    std::string cache_;
};

TEST_F(WebContextFolders, MissingFoldersAreMadePrivate) {
    make_context();
    EXPECT_EQ(mode_of(data_), 0700u);
    EXPECT_EQ(mode_of(cache_), 0700u);
}

TEST_F(WebContextFolders, ExistingOpenFoldersAreMadePrivateAndKeepTheirFiles) {
    for (const std::string& folder : {data_, cache_}) {
        std::filesystem::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
        std::ofstream(folder + "/kept") << "saved";
    }
    make_context();
    for (const std::string& folder : {data_, cache_}) {
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
        std::ifstream kept(folder + "/kept");
        std::string text;
        kept >> text;
        EXPECT_EQ(text, "saved") << folder;
    }
}

TEST_F(WebContextFolders, AFileWhereTheFolderBelongsFailsTheContext) {
    std::filesystem::create_directories(std::filesystem::path(data_).parent_path());
    std::ofstream(data_) << "not a folder";
    EmbeddedFiles files{std::span<const EmbeddedFile>{}};
    auto context = make_web_context(files);
    ASSERT_FALSE(context.ok());
    EXPECT_EQ(context.error(), "cannot use the folder " + data_ + ": it is not a folder");
}

// The engine refuses a setting it finds out of order with a critical message and keeps its default.
TEST_F(WebContextFolders, TheEngineTakesEverySettingWithoutAComplaint) {
    std::vector<std::string> complaints;
    const guint handler = g_log_set_handler(
        nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(message);
        },
        &complaints);
    make_context();
    g_log_remove_handler(nullptr, handler);
    EXPECT_EQ(complaints, std::vector<std::string>{});
}

TEST(WebProcessMemoryLimit, IsAShareOfTheMachineWithinAFloorAndACap) {
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    struct Case {
        uint64_t machine_bytes;
        unsigned limit_mib;
    };
    const Case cases[] = {
        {2 * kGiB, 1024},  // a share would leave the engine collecting without end
        {4 * kGiB, 1024},  // the share meets the floor
        {6 * kGiB, 1536},  // a quarter
        {8 * kGiB, 2048},  // the share meets the cap
        {24 * kGiB, 2048},
        {1024 * kGiB, 2048},
        {0, 2048},  // unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(web_process_memory_limit_mib(c.machine_bytes), c.limit_mib) << c.machine_bytes / kGiB << " GiB";
    }
}

}  // namespace
}  // namespace termwick
