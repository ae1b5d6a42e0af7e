#include "sftp/list_dir.h"

#include "sftp/path_operations.h"

#include "sftp/scripted_sftp_server.h"
#include "sftp/sftp_connection_table.h"
#include "sftp/sftp_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace termwick {
namespace {

using testing::hex;
using testing::make_user_folder;
using testing::write_user_file;

std::vector<std::string> names_of(const std::vector<FileEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

class ListDirOnSshd : public ::testing::Test {
protected:
    void SetUp() override { testing::connect_to_shared_sshd(table_, id_); }
    void TearDown() override { EXPECT_TRUE(sftp_table_disconnect(table_, id_).ok()); }
    SftpConnectionTable table_;
    const std::string id_ = "list-dir";
};

TEST_F(ListDirOnSshd, EmptyDirectoryGivesNoEntries) {
    auto listed = sftp_table_list_dir(table_, id_, make_user_folder("empty"));
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_TRUE(listed.value().empty());
}

TEST_F(ListDirOnSshd, DirectoriesFirstThenNamesWithoutCase) {
    const std::string folder = make_user_folder("order");
    for (const char* name : {"alpha", "B.txt", "a.txt", "abcd", "abc", ".hidden", "\xC3\xA9t\xC3\xA9", "~tilde",
                             "_under", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"}) {
        write_user_file(folder + "/" + name, "x");
    }
    std::filesystem::create_directory(folder + "/Zeta");
    std::filesystem::create_directory(folder + "/beta");
    auto listed = sftp_table_list_dir(table_, id_, folder);
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(names_of(listed.value()),
              (std::vector<std::string>{"beta", "Zeta", ".hidden", "_under", "a.txt", "abc", "abcd", "alpha", "B.txt",
                                        "~tilde", "\xC3\xA9t\xC3\xA9", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
                                        "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"}));
    const FileEntry& zeta = listed.value()[1];
    EXPECT_TRUE(zeta.is_dir);
    EXPECT_EQ(zeta.path, folder + "/Zeta");
    ASSERT_TRUE(zeta.permissions.has_value());
    EXPECT_EQ(*zeta.permissions & 0170000u, 0040000u);
    ASSERT_TRUE(zeta.modified.has_value());
    const FileEntry& alpha = listed.value()[7];
    EXPECT_FALSE(alpha.is_dir);
    EXPECT_EQ(alpha.size, 1u);
}

TEST_F(ListDirOnSshd, RootAndTrailingSlashGiveSingleSlashes) {
    auto root = sftp_table_list_dir(table_, id_, "/");
    ASSERT_TRUE(root.ok()) << root.error();
    ASSERT_FALSE(root.value().empty());
    for (const FileEntry& entry : root.value()) {
        EXPECT_EQ(entry.path, "/" + entry.name);
        EXPECT_NE(entry.name, ".");
        EXPECT_NE(entry.name, "..");
    }
    const std::string folder = make_user_folder("slash");
    write_user_file(folder + "/f", "");
    auto listed = sftp_table_list_dir(table_, id_, folder + "/");
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].path, folder + "/f");
}

TEST_F(ListDirOnSshd, LinkToADirectoryIsNotADirectory) {
    const std::string folder = make_user_folder("link");
    std::filesystem::create_directory(folder + "/target");
    ASSERT_EQ(symlink("target", (folder + "/link").c_str()), 0);
    auto listed = sftp_table_list_dir(table_, id_, folder);
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(names_of(listed.value()), (std::vector<std::string>{"target", "link"}));
    EXPECT_FALSE(listed.value()[1].is_dir);
    EXPECT_EQ(*listed.value()[1].permissions & 0170000u, 0120000u);
}

TEST_F(ListDirOnSshd, NameThatIsNotUtf8GetsReplacementCharacters) {
    const std::string folder = make_user_folder("bytes");
    write_user_file(folder + "/caf\xE9.txt", "");
    auto listed = sftp_table_list_dir(table_, id_, folder);
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].name, "caf\xEF\xBF\xBD.txt");
    EXPECT_EQ(listed.value()[0].path, folder + "/caf\xEF\xBF\xBD.txt");
}

TEST_F(ListDirOnSshd, MissingDirectoryFailsWithTheServersStatus) {
    EXPECT_EQ(sftp_table_list_dir(table_, id_, make_user_folder("missing") + "/nothing").error(),
              "Failed to read directory: [SFTP(2)] no such file");
}

TEST(ListDirOnScriptedServer, ServerOrderForEqualNamesAndNoDotEntries) {
    for (const auto& order : {std::vector<std::string>{"README", "readme"}, std::vector<std::string>{"readme", "README"}}) {
        nlohmann::json listing = nlohmann::json::array();
        for (const std::string& name : {std::string("."), order[0], std::string(".."), order[1]}) {
            listing.push_back({{"name_hex", hex(name)}, {"permissions", 0100644}, {"size", 1}, {"mtime", 1}});
        }
        testing::ScriptedSftpServer server(nlohmann::json{{"listing", listing}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "equal-names", server.port());
        auto listed = sftp_table_list_dir(table, "equal-names", "/d");
        ASSERT_TRUE(listed.ok()) << listed.error();
        EXPECT_EQ(names_of(listed.value()), order);
        EXPECT_TRUE(sftp_table_disconnect(table, "equal-names").ok());
    }
}

TEST(ListDirOnScriptedServer, LongNamesAndMissingAttributes) {
    const std::string long_name(5000, 'n');
    const std::string longer_name(70000, 'm');
    const nlohmann::json listing = {
        {{"name_hex", hex("bare")}},
        {{"name_hex", hex(long_name)}, {"size", 7}},
        {{"name_hex", hex(longer_name)}, {"permissions", 040700}},
        {{"name_hex", hex("z\xFF")}, {"mtime", 4294967295ll}},
    };
    testing::ScriptedSftpServer server(nlohmann::json{{"listing", listing}});
    SftpConnectionTable table;
    testing::connect_to_scripted_server(table, "attributes", server.port());
    auto listed = sftp_table_list_dir(table, "attributes", "/d/");
    ASSERT_TRUE(listed.ok()) << listed.error();
    ASSERT_EQ(listed.value().size(), 4u);
    const auto& entries = listed.value();
    EXPECT_EQ(entries[0].name, longer_name);
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_EQ(entries[1].name, "bare");
    EXPECT_EQ(serialize_file_entry(entries[1]),
              R"({"name":"bare","path":"/d/bare","is_dir":false,"size":0,"modified":null,"permissions":null})");
    EXPECT_EQ(entries[2].name, long_name);
    EXPECT_EQ(entries[2].size, 7u);
    EXPECT_EQ(entries[2].permissions, std::nullopt);
    EXPECT_EQ(entries[3].path, "/d/z\xEF\xBF\xBD");
    EXPECT_EQ(entries[3].modified, 4294967295ll);
    EXPECT_TRUE(sftp_table_disconnect(table, "attributes").ok());
}

TEST(ListDirOnScriptedServer, RefusalsInBothForms) {
    const std::vector<std::pair<long long, std::string>> cases = {
        {3, "Failed to read directory: [SFTP(3)] permission denied"},
        {99, "Failed to read directory: [SFTP(99)] unknown error"},
        {2147483647ll, "Failed to read directory: [SFTP(2147483647)] unknown error"},
        {2147483648ll, "Failed to read directory: [Session(-2147483648)] no other error listed"},
        {4294967295ll, "Failed to read directory: [Session(-2147483648)] no other error listed"},
    };
    for (const auto& [status, text] : cases) {
        testing::ScriptedSftpServer server(nlohmann::json{{"fail", {{"listdir", status}}}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "refused", server.port());
        EXPECT_EQ(sftp_table_list_dir(table, "refused", "/d").error(), text) << status;
        // The session is still usable after the failure.
        EXPECT_TRUE(sftp_table_get_home(table, "refused").ok());
        EXPECT_TRUE(sftp_table_disconnect(table, "refused").ok());
    }
}

TEST(ListDirOnScriptedServer, RepliesWhoseLengthsOverrunThemFailWithoutEndlessGrowth) {
    using testing::be32;
    using testing::sftp_string;
    constexpr uint8_t kName = 104;
    const std::string no_attributes = be32(0);
    const std::string one_entry = sftp_string("one") + sftp_string("") + no_attributes;
    const std::pair<const char*, std::string> cases[] = {
        {"three entries announced, one held", be32(3) + one_entry},
        {"name longer than any buffer", be32(1) + be32(0x7fffffff) + "abc"},
        {"name longer than the reply", be32(1) + be32(100) + "abc"},
        {"long form longer than the reply", be32(1) + sftp_string("one") + be32(1000) + "x"},
    };
    for (const auto& [name, body] : cases) {
        testing::ScriptedSftpServer server(
            nlohmann::json{{"replies", {{"readdir", {{"type", kName}, {"body_hex", hex(body)}}}}}});
        SftpConnectionTable table;
        testing::connect_to_scripted_server(table, "overrun", server.port());
        const auto listed = testing::finishes_within(std::chrono::seconds(20),
                                                     [&] { return sftp_table_list_dir(table, "overrun", "/d"); });
        ASSERT_FALSE(listed.ok()) << name;
        EXPECT_EQ(listed.error(), "Failed to read directory: [Session(-38)] buffer too small") << name;
        // The session goes on working.
        EXPECT_TRUE(sftp_table_get_home(table, "overrun").ok()) << name;
        EXPECT_TRUE(sftp_table_disconnect(table, "overrun").ok());
    }
}

}  // namespace
}  // namespace termwick
