#include "sftp/file_entry.h"

#include "sftp/file_content.h"
#include "sftp/sftp_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace termwick {
namespace {

LIBSSH2_SFTP_ATTRIBUTES attributes_of(unsigned long permissions) {
    LIBSSH2_SFTP_ATTRIBUTES attributes{};
    attributes.flags = LIBSSH2_SFTP_ATTR_PERMISSIONS;
    attributes.permissions = permissions;
    return attributes;
}

FileEntry file(const std::string& name) { return build_file_entry("/d", name, attributes_of(0100644)); }
FileEntry directory(const std::string& name) { return build_file_entry("/d", name, attributes_of(040755)); }

std::vector<std::string> names_in_listing_order(std::vector<FileEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), compare_file_entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(FileEntry, JoinsThePathWithOneSlash) {
    const auto attributes = attributes_of(0100644);
    EXPECT_EQ(build_file_entry("/", "etc", attributes).path, "/etc");
    EXPECT_EQ(build_file_entry("/home/user", "notes.txt", attributes).path, "/home/user/notes.txt");
    EXPECT_EQ(build_file_entry("/home/user/", "notes.txt", attributes).path, "/home/user/notes.txt");
    EXPECT_EQ(build_file_entry("relative", "x", attributes).path, "relative/x");
    EXPECT_EQ(build_file_entry("", "x", attributes).path, "/x");
}

TEST(FileEntry, TakesOnlyTheAttributesThatWereSent) {
    LIBSSH2_SFTP_ATTRIBUTES full{};
    full.flags = LIBSSH2_SFTP_ATTR_SIZE | LIBSSH2_SFTP_ATTR_PERMISSIONS | LIBSSH2_SFTP_ATTR_ACMODTIME;
    full.filesize = 1ull << 40;
    full.permissions = 040755;
    full.mtime = 4294967295ul;
    const FileEntry entry = build_file_entry("/", "src", full);
    EXPECT_TRUE(entry.is_dir);
    EXPECT_EQ(entry.size, 1ull << 40);
    EXPECT_EQ(entry.modified, 4294967295ll);
    EXPECT_EQ(entry.permissions, 16877u);

    LIBSSH2_SFTP_ATTRIBUTES none{};
    none.filesize = 99;
    none.permissions = 040755;
    none.mtime = 5;
    const FileEntry bare = build_file_entry("/", "x", none);
    EXPECT_FALSE(bare.is_dir);
    EXPECT_EQ(bare.size, 0u);
    EXPECT_EQ(bare.modified, std::nullopt);
    EXPECT_EQ(bare.permissions, std::nullopt);

    EXPECT_FALSE(build_file_entry("/", "link", attributes_of(0120777)).is_dir);
}

TEST(FileEntry, SerialisesWithoutWhiteSpaceInKeyOrder) {
    LIBSSH2_SFTP_ATTRIBUTES full{};
    full.flags = LIBSSH2_SFTP_ATTR_SIZE | LIBSSH2_SFTP_ATTR_PERMISSIONS | LIBSSH2_SFTP_ATTR_ACMODTIME;
    full.filesize = 4096;
    full.permissions = 040755;
    full.mtime = 1000000000;
    EXPECT_EQ(serialize_file_entry(build_file_entry("/", "src", full)),
              R"({"name":"src","path":"/src","is_dir":true,"size":4096,"modified":1000000000,"permissions":16877})");
    EXPECT_EQ(serialize_file_entry(build_file_entry("/a b", "q\"\\", LIBSSH2_SFTP_ATTRIBUTES{})),
              R"({"name":"q\"\\","path":"/a b/q\"\\","is_dir":false,"size":0,"modified":null,"permissions":null})");
}

TEST(FileEntry, ReplacesInvalidUtf8InNameAndPath) {
    const FileEntry entry = build_file_entry("/d", "bad\xFFname", attributes_of(0100644));
    EXPECT_EQ(entry.name, "bad\xEF\xBF\xBDname");
    EXPECT_EQ(entry.path, "/d/bad\xEF\xBF\xBDname");
}

TEST(FileEntryOrder, DirectoriesFirstThenFullLowerCaseBytes) {
    struct Case {
        const char* name;
        std::vector<FileEntry> entries;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"directory before file", {file("alpha"), directory("Zeta")}, {"Zeta", "alpha"}},
        {"case ignored", {file("B.txt"), file("a.txt")}, {"a.txt", "B.txt"}},
        {"prefix first", {file("abcd"), file("abc")}, {"abc", "abcd"}},
        {"equal names keep their order", {file("readme"), file("README"), file("Readme")},
         {"readme", "README", "Readme"}},
        {"punctuation and digits before letters, braces after",
         {file("~x"), file("b"), file("_u"), file("{y"), file("1"), file("-a"), file(".h")},
         {"-a", ".h", "1", "_u", "b", "{y", "~x"}},
        {"non-ASCII after ASCII", {file("\xC3\x89t\xC3\xA9"), file("zz"), file("\xC3\xA9tude")},
         {"zz", "\xC3\xA9tude", "\xC3\x89t\xC3\xA9"}},
        // "ΟΔΟΣ" lowers to "οδος" with a final sigma (U+03C2), which sorts before "οδοσ" (U+03C3).
        {"final sigma at the end of a word", {file("\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"),
                                              file("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3")},
         {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"}},
        // Inside a word the capital becomes U+03C3, equal to the small one: server order stays.
        {"sigma inside a word", {file("\xCE\xBF\xCF\x83\xCE\xB1"), file("\xCE\x9F\xCE\xA3\xCE\x91")},
         {"\xCE\xBF\xCF\x83\xCE\xB1", "\xCE\x9F\xCE\xA3\xCE\x91"}},
        // Full mapping: "İ" (U+0130) lowers to "i" and a combining dot, so it sorts after "i" alone.
        {"mapping to two characters", {file("\xC4\xB0x"), file("ix")}, {"ix", "\xC4\xB0x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names_in_listing_order(c.entries), c.order) << c.name;
    }
}

TEST(FileContent, BinaryOnlyForAZeroAmongTheFirst8192Bytes) {
    std::string zero_last_tested(8192, 'a');
    zero_last_tested[8191] = '\0';
    std::string zero_just_after(8193, 'a');
    zero_just_after[8192] = '\0';
    EXPECT_TRUE(looks_binary(zero_last_tested));
    EXPECT_FALSE(looks_binary(zero_just_after));
    EXPECT_FALSE(looks_binary(""));
    EXPECT_FALSE(looks_binary("caf\xE9"));
    EXPECT_TRUE(looks_binary(std::string("\0", 1)));

    const FileContent text = make_file_content("p", zero_just_after);
    EXPECT_FALSE(text.is_binary);
    EXPECT_EQ(text.content, zero_just_after);
}

TEST(FileContent, SerialisesWithoutWhiteSpaceInKeyOrder) {
    EXPECT_EQ(serialize_file_content(make_file_content("/x y", std::string("\x01\0\xFF", 3))),
              R"({"path":"/x y","content":"AQD/","is_binary":true})");
    EXPECT_EQ(serialize_file_content(make_file_content("a", "line\r\n\xE9")),
              "{\"path\":\"a\",\"content\":\"line\\r\\n\xEF\xBF\xBD\",\"is_binary\":false}");
    EXPECT_EQ(serialize_file_content(make_file_content("e", "")), R"({"path":"e","content":"","is_binary":false})");
    // A zero byte beyond the tested part stays in the text.
    std::string late_zero(8193, 'a');
    late_zero[8192] = '\0';
    EXPECT_TRUE(serialize_file_content(make_file_content("z", late_zero)).ends_with("a\\u0000\",\"is_binary\":false}"));
}

TEST(SftpError, StatusTextsAndTheirEdges) {
    EXPECT_EQ(sftp_status_text(1), "end of file");
    EXPECT_EQ(sftp_status_text(2), "no such file");
    EXPECT_EQ(sftp_status_text(21), "link loop");
    EXPECT_EQ(sftp_status_text(0), "unknown error");
    EXPECT_EQ(sftp_status_text(22), "unknown error");
    EXPECT_EQ(error_message_alone("[SFTP(3)] permission denied"), "permission denied");
    EXPECT_EQ(error_message_alone("[Session(-31)] SFTP Protocol Error"), "SFTP Protocol Error");
}

}  // namespace
}  // namespace termwick
