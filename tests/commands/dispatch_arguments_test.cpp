#include "commands/dispatch_command.h"

#include "commands/shell_texts.h"
#include "commands/recording_answer.h"

#include <gtest/gtest.h>

namespace termwick {
namespace {

using testing::RecordingAnswer;

class NoShell : public ShellHandle {
public:
    void emit(std::string_view, std::string) override { ADD_FAILURE() << "nothing may be emitted"; }
};

RecordingAnswer dispatch(std::string_view name, std::string_view arguments, bool expect_handled = true) {
    RecordingAnswer answer;
    auto shell = std::make_shared<NoShell>();
    EXPECT_EQ(dispatch_command(name, arguments, answer, shell), expect_handled) << name;
    return answer;
}

struct RefusedCase {
    const char* command;
    const char* arguments;
    const char* key;
};

class RefusedArguments : public ::testing::TestWithParam<RefusedCase> {};

// Refused before any operation runs: the answer is the invalid-arguments text naming the key,
// where reaching the operation would have answered something else.
TEST_P(RefusedArguments, AreRejectedNamingTheKey) {
    const RefusedCase& c = GetParam();
    RecordingAnswer answer = dispatch(c.command, c.arguments);
    ASSERT_EQ(answer.answers, 1);
    ASSERT_TRUE(answer.rejected.has_value());
    const std::string expected_start = invalid_arguments_text(c.command, c.key, "");
    EXPECT_EQ(answer.rejected->rfind(expected_start, 0), 0u) << *answer.rejected;
}

constexpr const char* kConnect = R"("host":"127.0.0.1","username":"u","authType":"password","password":"p")";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedArguments,
    ::testing::Values(
        // missing keys, one command after another
        RefusedCase{"ssh_connect", "{}", "host"},
        RefusedCase{"ssh_connect", R"({"host":"h"})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":22})", "username"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":22,"username":"u"})", "authType"},
        RefusedCase{"ssh_disconnect", "{}", "connectionId"},
        RefusedCase{"ssh_write", R"({"connectionId":"x"})", "data"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":80})", "rows"},
        RefusedCase{"ssh_is_connected", "{}", "connectionId"},
        RefusedCase{"sftp_connect", R"({"host":"h","port":22,"username":"u","authType":"key"})", "connectionId"},
        RefusedCase{"sftp_disconnect", "{}", "connectionId"},
        RefusedCase{"sftp_list_dir", R"({"connectionId":"x"})", "path"},
        RefusedCase{"sftp_read_file", R"({"connectionId":"x"})", "path"},
        RefusedCase{"sftp_write_file", R"({"connectionId":"x","path":"/a","content":"c"})", "isBinary"},
        RefusedCase{"sftp_delete", R"({"connectionId":"x","path":"/a"})", "isDir"},
        RefusedCase{"sftp_rename", R"({"connectionId":"x","oldPath":"/a"})", "newPath"},
        RefusedCase{"sftp_create_dir", R"({"connectionId":"x"})", "path"},
        RefusedCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a"})", "data"},
        RefusedCase{"sftp_download", R"({"path":"/a"})", "connectionId"},
        RefusedCase{"sftp_get_home", R"({"connectionid":"x"})", "connectionId"},
        // wrong JSON types
        RefusedCase{"ssh_disconnect", R"({"connectionId":5})", "connectionId"},
        RefusedCase{"ssh_disconnect", R"({"connectionId":null})", "connectionId"},
        RefusedCase{"sftp_delete", R"({"connectionId":"x","path":"/a","isDir":"true"})", "isDir"},
        RefusedCase{"sftp_delete", R"({"connectionId":"x","path":"/a","isDir":1})", "isDir"},
        RefusedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":"1000"})", "maxBytes"},
        RefusedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":-1})", "maxBytes"},
        RefusedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":1.5})", "maxBytes"},
        RefusedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":18446744073709551616})", "maxBytes"},
        RefusedCase{"sftp_connect", R"({"connectionId":"x","host":"h","port":22,"username":"u","authType":"key","keyPath":5})", "keyPath"},
        // ranges of the integers
        RefusedCase{"ssh_connect", R"({"host":"h","port":65536})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":70000})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":-1})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":22.5})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":22.0})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":2e1})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":null})", "port"},
        RefusedCase{"ssh_connect", R"({"host":"h","port":"22"})", "port"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":4294967296,"rows":24})", "cols"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":80,"rows":-24})", "rows"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":18446744073709551616,"rows":24})", "cols"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":1e300,"rows":24})", "cols"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":80,"rows":-1e300})", "rows"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":1e400,"rows":24})", "cols"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":80.5,"rows":24})", "cols"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":80,"rows":-1})", "rows"},
        RefusedCase{"ssh_resize", R"({"connectionId":"x","cols":NaN,"rows":24})", "cols"},
        // lists of bytes
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[256]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[1,-1]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[1.5]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[1e0]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[01]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":[1,]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":["1"]})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":"hello"})", "data"},
        RefusedCase{"ssh_write", R"({"connectionId":"x","data":null})", "data"},
        RefusedCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a","data":[[1]]})", "data"},
        // not an object at all: the first key is named
        RefusedCase{"ssh_disconnect", "null", "connectionId"},
        RefusedCase{"ssh_disconnect", R"({"connectionId":"x")", "connectionId"},
        RefusedCase{"ssh_disconnect", R"({"connectionId":"x"} x)", "connectionId"},
        RefusedCase{"ssh_disconnect", "[]", "connectionId"}));

TEST(DispatchCommand, ArgumentsWithANulAreRefused) {
    using namespace std::string_view_literals;
    RecordingAnswer answer = dispatch("sftp_delete", R"({"connectionId":"x","path":"/a","isDir":true)"
                                                     "\0"
                                                     R"(garbage})"sv);
    EXPECT_EQ(answer.rejected.value_or("").rfind("invalid args `connectionId` for command `sftp_delete`", 0), 0u)
        << answer.rejected.value_or("");
}

TEST(DispatchCommand, UnknownNamesAreNotHandledAndNotAnswered) {
    for (const char* name : {"SSH_WRITE", "Ssh_write", "ssh_write ", "", "sftp_list", "shell:window.close"}) {
        RecordingAnswer answer = dispatch(name, R"({"connectionId":"x","data":[]})", false);
        EXPECT_EQ(answer.answers, 0) << name;
    }
}

struct RawBytesCase {
    const char* command;
    const char* arguments;
    const char* bytes_key;
    const char* rejected_start;  // the rejection the bytes lead to
};

class RawBytesArguments : public ::testing::TestWithParam<RawBytesCase> {};

// Bytes sent beside the text stand for their key, in place of a JSON array there; under another
// key they are not the argument.
TEST_P(RawBytesArguments, StandForTheirKeyOnly) {
    const RawBytesCase& c = GetParam();
    std::vector<uint8_t> bytes = {0, 1, 255};
    RecordingAnswer answer;
    auto shell = std::make_shared<NoShell>();
    ASSERT_TRUE(dispatch_command_input(c.command, CommandInput{c.arguments, c.bytes_key, &bytes}, answer, shell));
    ASSERT_EQ(answer.answers, 1);
    EXPECT_EQ(answer.rejected.value_or("").rfind(c.rejected_start, 0), 0u) << answer.rejected.value_or("");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawBytesArguments,
    ::testing::Values(
        RawBytesCase{"ssh_write", R"({"connectionId":"x"})", "data", "Connection not found"},
        RawBytesCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a"})", "data", "Connection not found"},
        RawBytesCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a","data":"ignored"})", "data",
                     "Connection not found"},
        RawBytesCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a"})", "bytes",
                     "invalid args `data` for command `sftp_upload`: missing required key"},
        RawBytesCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a"})", "",
                     "invalid args `data` for command `sftp_upload`: missing required key"},
        RawBytesCase{"sftp_upload", R"({"connectionId":"x")", "data", "invalid args `connectionId` for command"}));

struct ReachedCase {
    const char* command;
    const char* arguments;
    std::optional<const char*> resolved;
    std::optional<const char*> rejected;
};

class ReachedOperations : public ::testing::TestWithParam<ReachedCase> {};

// Accepted arguments reach the operation, seen here through its answer for an unknown id.
TEST_P(ReachedOperations, AnswerWithTheOperationsResult) {
    const ReachedCase& c = GetParam();
    RecordingAnswer answer = dispatch(c.command, c.arguments);
    ASSERT_EQ(answer.answers, 1);
    if (c.resolved) {
        EXPECT_EQ(answer.resolved, std::string(*c.resolved)) << answer.rejected.value_or("");
    } else {
        EXPECT_EQ(answer.rejected, std::string(*c.rejected)) << answer.resolved.value_or("");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReachedOperations,
    ::testing::Values(
        ReachedCase{"ssh_write", R"({"connectionId":"x","data":[]})", {}, "Connection not found"},
        ReachedCase{"ssh_write", R"({"connectionId":"x","data":[0,255,-0, 7 ]})", {}, "Connection not found"},
        ReachedCase{"ssh_write", R"({"data":[1],"connectionId":"x","extra":{"a":[1,2,{"b":"]"}]}})", {},
                    "Connection not found"},
        ReachedCase{"ssh_resize", R"({"connectionId":"x","cols":4294967295,"rows":0})", {}, "Connection not found"},
        ReachedCase{"ssh_disconnect", R"({"connectionId":"x"})", "null", {}},
        ReachedCase{"ssh_is_connected", R"({"connectionId":"x"})", "false", {}},
        ReachedCase{"ssh_list_connections", "{}", "[]", {}},
        ReachedCase{"sftp_disconnect", R"({"connectionId":""})", "null", {}},
        ReachedCase{"sftp_list_dir", R"({"connectionId":"x","path":"/"})", {}, "Connection not found"},
        ReachedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a"})", {}, "Connection not found"},
        ReachedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":null})", {}, "Connection not found"},
        ReachedCase{"sftp_read_file", R"({"connectionId":"x","path":"/a","maxBytes":18446744073709551615})", {},
                    "Connection not found"},
        ReachedCase{"sftp_write_file", R"({"connectionId":"x","path":"/a","content":"","isBinary":false})", {},
                    "Connection not found"},
        ReachedCase{"sftp_delete", R"({"connectionId":"x","path":"/a","isDir":true})", {}, "Connection not found"},
        ReachedCase{"sftp_rename", R"({"connectionId":"x","oldPath":"/a","newPath":"/b"})", {}, "Connection not found"},
        ReachedCase{"sftp_create_dir", R"({"connectionId":"x","path":"/a"})", {}, "Connection not found"},
        ReachedCase{"sftp_upload", R"({"connectionId":"x","remotePath":"/a","data":[]})", {}, "Connection not found"},
        ReachedCase{"sftp_download", R"({"connectionId":"x","path":"/a"})", {}, "Connection not found"},
        ReachedCase{"sftp_get_home", R"({"connectionId":"x"})", {}, "Connection not found"},
        // the connect commands' own checks come before any network work
        ReachedCase{"ssh_connect", R"({"host":"h","port":65535,"username":"u","authType":"Password","password":"p"})", {},
                    "Invalid auth type"},
        ReachedCase{"ssh_connect", R"({"host":"h","port":0,"username":"u","authType":"password","password":null,"keyPath":"/k"})", {},
                    "Password is required"},
        ReachedCase{"ssh_connect", R"({"host":"h","port":22,"username":"u","authType":"password","keyPath":"/k"})", {},
                    "Password is required"},
        ReachedCase{"ssh_connect", R"({"host":"h","port":22,"username":"u","authType":"key","password":"p"})", {},
                    "Key path is required"},
        ReachedCase{"ssh_connect", R"({"appHandle":{"x":1},"host":"h","port":22,"username":"u","authType":""})", {},
                    "Invalid auth type"},
        ReachedCase{"sftp_connect", R"({"connectionId":"x","host":"h","port":22,"username":"u","authType":"KEY","keyPath":"/k"})", {},
                    "Invalid auth type"}));

TEST(DispatchCommand, RefusalNamesKeyCommandAndReason) {
    RecordingAnswer answer = dispatch("ssh_connect", R"({"host":"h","port":70000})");
    EXPECT_EQ(answer.rejected,
              "invalid args `port` for command `ssh_connect`: invalid value: number 70000, expected an integer from 0 "
              "to 65535");
    answer = dispatch("ssh_disconnect", "{}");
    EXPECT_EQ(answer.rejected, "invalid args `connectionId` for command `ssh_disconnect`: missing required key");
}

}  // namespace
}  // namespace termwick
