#include "ssh/key_path.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

struct ExpandCase {
    const char* key_path;
    std::optional<std::string> profile;
    PathJoin join;
    const char* expected;
};

class ExpandKeyPath : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandKeyPath, GivesTheExpectedPath) {
    const ExpandCase& c = GetParam();
    EXPECT_EQ(expand_key_path_in(c.key_path, c.profile, c.join), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandKeyPath,
    ::testing::Values(
        // Windows rule
        ExpandCase{"~/.ssh/id_rsa", "C:\\Users\\user1", join_path_windows, "C:\\Users\\user1\\.ssh/id_rsa"},
        ExpandCase{"~\\.ssh\\id_rsa", "C:\\Users\\user1", join_path_windows, "C:\\Users\\user1\\.ssh\\id_rsa"},
        ExpandCase{"~/key", "C:\\Users\\user1\\", join_path_windows, "C:\\Users\\user1\\key"},
        ExpandCase{"~", "C:\\Users\\user1", join_path_windows, "C:\\Users\\user1"},
        ExpandCase{"~/D:\\keys\\id", "C:\\Users\\user1", join_path_windows, "D:\\keys\\id"},
        ExpandCase{"~/\\keys\\id", "C:\\Users\\user1", join_path_windows, "C:\\keys\\id"},
        ExpandCase{"~/\\\\server\\share\\id", "C:\\Users\\user1", join_path_windows, "\\\\server\\share\\id"},
        // POSIX rule
        ExpandCase{"~/.ssh/id_rsa", "/home/user1", join_path_posix, "/home/user1/.ssh/id_rsa"},
        ExpandCase{"~/key", "/", join_path_posix, "/key"},
        ExpandCase{"~", "/home/user1", join_path_posix, "/home/user1"},
        ExpandCase{"~//etc/key", "/home/user1", join_path_posix, "/etc/key"},
        // the character after the tilde is dropped, whatever it is and however long
        ExpandCase{"~xkey", "/home/user1", join_path_posix, "/home/user1/key"},
        ExpandCase{"~\xc3\xa9key", "/home/user1", join_path_posix, "/home/user1/key"},
        ExpandCase{"~\xe2\x82\xackey", "/home/user1", join_path_posix, "/home/user1/key"},
        // unchanged
        ExpandCase{"", "/home/user1", join_path_posix, ""},
        ExpandCase{"/etc/key", "/home/user1", join_path_posix, "/etc/key"},
        ExpandCase{"keys/id", "/home/user1", join_path_posix, "keys/id"},
        ExpandCase{"a~/id", "/home/user1", join_path_posix, "a~/id"},
        ExpandCase{"~/.ssh/id_rsa", std::nullopt, join_path_posix, "~/.ssh/id_rsa"},
        ExpandCase{"~/.ssh/id_rsa", std::nullopt, join_path_windows, "~/.ssh/id_rsa"}));

TEST(ExpandKeyPathOnThisSystem, UsesTheHomeFolder) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(expand_key_path("~/.ssh/id_ed25519"), join_path_posix(home, ".ssh/id_ed25519"));
}

}  // namespace
}  // namespace termwick
