#include "commands/dispatch_command.h"

#include "commands/recording_answer.h"
#include "fixtures/recording_shell.h"
#include "fixtures/sshd_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace termwick {
namespace {

using nlohmann::json;
using testing::RecordingAnswer;
using testing::RecordingShell;
using testing::shared_sshd;
using testing::test_account;

class DispatchEndToEnd : public ::testing::Test {
protected:
    // The command's answer as JSON; a rejection fails the test.
    json call(std::string_view name, const json& arguments) {
        RecordingAnswer answer = call_raw(name, arguments);
        EXPECT_FALSE(answer.rejected) << name << ": " << answer.rejected.value_or("");
        return answer.resolved ? json::parse(*answer.resolved) : json();
    }
    // The rejection's text; an answer fails the test.
    std::string refused(std::string_view name, const json& arguments) {
        RecordingAnswer answer = call_raw(name, arguments);
        EXPECT_TRUE(answer.rejected) << name << " answered " << answer.resolved.value_or("");
        return answer.rejected.value_or("");
    }
    RecordingAnswer call_raw(std::string_view name, const json& arguments) {
        RecordingAnswer answer;
        EXPECT_TRUE(dispatch_command(name, arguments.dump(), answer, shell_));
        EXPECT_EQ(answer.answers, 1);
        return answer;
    }

    json connect_arguments(const std::string& auth_type) const {
        json arguments = {{"host", "127.0.0.1"}, {"port", shared_sshd().port()}, {"username", test_account().user},
                          {"authType", auth_type}, {"password", nullptr}, {"keyPath", nullptr},
                          {"passphrase", nullptr}};
        if (auth_type == "key") {
            arguments["keyPath"] = test_account().rsa_key;
            arguments["passphrase"] = test_account().rsa_passphrase;
        } else {
            arguments["password"] = test_account().password.value_or("");
        }
        return arguments;
    }

    std::shared_ptr<RecordingShell> shell_ = std::make_shared<RecordingShell>();
};

json bytes_of(const std::string& text) { return json(std::vector<uint8_t>(text.begin(), text.end())); }

TEST_F(DispatchEndToEnd, TerminalCommandsWithEachAuthType) {
    std::vector<std::string> auth_types = {"key"};
    if (test_account().password) {
        auth_types.push_back("password");
    }
    for (const auto& auth_type : auth_types) {
        const json id = call("ssh_connect", connect_arguments(auth_type));
        ASSERT_TRUE(id.is_string()) << auth_type;
        const std::string connection = id.get<std::string>();
        EXPECT_EQ(connection.size(), 36u);

        EXPECT_TRUE(call("ssh_write", {{"connectionId", connection}, {"data", bytes_of("echo ready-$((40+2))\n")}}).is_null());
        EXPECT_TRUE(shell_->wait_for_output(connection, "ready-42")) << shell_->output_of(connection);

        EXPECT_TRUE(call("ssh_resize", {{"connectionId", connection}, {"cols", 100}, {"rows", 30}}).is_null());
        call("ssh_write", {{"connectionId", connection}, {"data", bytes_of("stty size\n")}});
        EXPECT_TRUE(shell_->wait_for_output(connection, "30 100")) << shell_->output_of(connection);

        EXPECT_EQ(call("ssh_is_connected", {{"connectionId", connection}}), json(true));
        // Keys in their own order, no white space.
        const RecordingAnswer listed = call_raw("ssh_list_connections", json::object());
        const std::string expected = "{\"id\":\"" + connection + "\",\"host\":\"127.0.0.1\",\"port\":" +
                                     std::to_string(shared_sshd().port()) + ",\"username\":\"" +
                                     test_account().user + "\",\"connected\":true}";
        EXPECT_NE(listed.resolved.value_or("").find(expected), std::string::npos) << listed.resolved.value_or("");

        EXPECT_TRUE(call("ssh_disconnect", {{"connectionId", connection}}).is_null());
        EXPECT_TRUE(shell_->wait_for_closed(connection));
        EXPECT_EQ(call("ssh_is_connected", {{"connectionId", connection}}), json(false));
        EXPECT_EQ(refused("ssh_write", {{"connectionId", connection}, {"data", json::array()}}), "Connection not found");
    }
}

TEST_F(DispatchEndToEnd, FailedConnectAnswersTheStepText) {
    json arguments = connect_arguments("key");
    arguments["keyPath"] = "/nonexistent/key";
    arguments["passphrase"] = nullptr;
    EXPECT_EQ(refused("ssh_connect", arguments).rfind("Key authentication failed: ", 0), 0u);
    EXPECT_EQ(refused("sftp_connect", [&] {
                  json a = arguments;
                  a["connectionId"] = "x";
                  return a;
              }())
                  .rfind("Key authentication failed: ", 0),
              0u);
    EXPECT_TRUE(shell_->events().empty()) << "no reader runs for a failed connect";
}

TEST_F(DispatchEndToEnd, FileCommandsOnTheirMainPathsAndErrors) {
    const json id = call("ssh_connect", connect_arguments("key"));
    ASSERT_TRUE(id.is_string());
    const std::string terminal = id.get<std::string>();

    for (const std::string& connection : {terminal, std::string("an id no terminal has")}) {
        json arguments = connect_arguments("key");
        arguments["connectionId"] = connection;
        ASSERT_TRUE(call("sftp_connect", arguments).is_null()) << connection;

        const json home = call("sftp_get_home", {{"connectionId", connection}});
        ASSERT_TRUE(home.is_string());
        EXPECT_EQ(home.get<std::string>(), getpwnam(test_account().user.c_str())->pw_dir);

        const std::string folder = home.get<std::string>() + "/dispatch-" + std::to_string(getpid()) + "-" +
                                   std::to_string(connection.size());
        const json on = {{"connectionId", connection}};
        auto with = [&](json more) {
            json merged = on;
            merged.update(more);
            return merged;
        };

        EXPECT_TRUE(call("sftp_create_dir", with({{"path", folder}})).is_null());
        EXPECT_EQ(refused("sftp_create_dir", with({{"path", folder}})).rfind("Failed to create directory: ", 0), 0u);

        const std::string text_file = folder + "/notes.txt";
        EXPECT_TRUE(call("sftp_write_file", with({{"path", text_file}, {"content", "héllo\n"}, {"isBinary", false}})).is_null());
        EXPECT_EQ(call("sftp_read_file", with({{"path", text_file}})),
                  json({{"path", text_file}, {"content", "héllo\n"}, {"is_binary", false}}));
        EXPECT_EQ(refused("sftp_read_file", with({{"path", folder + "/missing"}})).rfind("Failed to open file: ", 0), 0u);
        EXPECT_EQ(refused("sftp_write_file", with({{"path", folder + "/no/such"}, {"content", ""}, {"isBinary", false}}))
                      .rfind("Failed to create file: ", 0),
                  0u);

        const std::vector<uint8_t> data = {0, 1, 2, 255, 254, 0, 10};
        const std::string binary_file = folder + "/data.bin";
        EXPECT_TRUE(call("sftp_upload", with({{"remotePath", binary_file}, {"data", data}})).is_null());
        EXPECT_EQ(call("sftp_download", with({{"path", binary_file}})), json(data));
        EXPECT_EQ(refused("sftp_upload", with({{"remotePath", folder + "/no/such"}, {"data", data}}))
                      .rfind("Failed to create remote file: ", 0),
                  0u);
        EXPECT_EQ(refused("sftp_download", with({{"path", folder + "/missing"}})).rfind("Failed to open file: ", 0), 0u);

        const json listing = call("sftp_list_dir", with({{"path", folder}}));
        ASSERT_EQ(listing.size(), 2u) << listing.dump();
        EXPECT_EQ(listing[0]["name"], "data.bin");
        EXPECT_EQ(listing[1]["name"], "notes.txt");
        EXPECT_EQ(listing[0]["path"], binary_file);
        EXPECT_EQ(listing[0]["size"], data.size());
        EXPECT_EQ(refused("sftp_list_dir", with({{"path", folder + "/missing"}})).rfind("Failed to ", 0), 0u);

        const std::string renamed = folder + "/renamed.txt";
        EXPECT_TRUE(call("sftp_rename", with({{"oldPath", text_file}, {"newPath", renamed}})).is_null());
        EXPECT_EQ(refused("sftp_rename", with({{"oldPath", text_file}, {"newPath", renamed}})).rfind("Failed to rename: ", 0), 0u);

        EXPECT_EQ(refused("sftp_delete", with({{"path", folder}, {"isDir", true}})).rfind("Failed to delete directory: ", 0), 0u);
        EXPECT_TRUE(call("sftp_delete", with({{"path", renamed}, {"isDir", false}})).is_null());
        EXPECT_TRUE(call("sftp_delete", with({{"path", binary_file}, {"isDir", false}})).is_null());
        EXPECT_EQ(refused("sftp_delete", with({{"path", binary_file}, {"isDir", false}})),
                  "Failed to delete file: [SFTP(2)] no such file");
        EXPECT_TRUE(call("sftp_delete", with({{"path", folder}, {"isDir", true}})).is_null());

        EXPECT_TRUE(call("sftp_disconnect", on).is_null());
        EXPECT_EQ(refused("sftp_get_home", on), "Connection not found");
        EXPECT_TRUE(call("sftp_disconnect", on).is_null());
    }
    call("ssh_disconnect", {{"connectionId", terminal}});
}

// The editor's read names the most bytes it takes, and the read itself stops there: a link is
// followed to its file, and what the folder listed does not count.
TEST_F(DispatchEndToEnd, ReadFileStopsAtTheGivenMostBytes) {
    json arguments = connect_arguments("key");
    arguments["connectionId"] = "most-bytes";
    ASSERT_TRUE(call("sftp_connect", arguments).is_null());
    const json on = {{"connectionId", "most-bytes"}};
    const std::string folder =
        call("sftp_get_home", on).get<std::string>() + "/most-bytes-" + std::to_string(getpid());
    ASSERT_TRUE(call("sftp_create_dir", {{"connectionId", "most-bytes"}, {"path", folder}}).is_null());
    const auto read = [&](const std::string& name, json most) {
        return call_raw("sftp_read_file", {{"connectionId", "most-bytes"}, {"path", folder + "/" + name}, {"maxBytes", most}});
    };
    const auto write = [&](const std::string& name, std::size_t size) {
        ASSERT_TRUE(call("sftp_write_file", {{"connectionId", "most-bytes"}, {"path", folder + "/" + name},
                                             {"content", std::string(size, 'x')}, {"isBinary", false}})
                        .is_null());
    };
    write("exact", 1000);
    write("over", 1001);
    write("small", 10);
    std::filesystem::create_symlink(folder + "/over", folder + "/latest.log");
    std::filesystem::create_symlink("exact", folder + "/exact.log");

    const std::string refused_text = "Failed to read file: the file is larger than 1000 bytes";
    struct Case {
        const char* name;
        json most;
        std::optional<std::size_t> content_size;  // nothing: refused with the text above
    };
    for (const Case& c : {Case{"exact", 1000, 1000}, Case{"over", 1000, std::nullopt},
                          Case{"latest.log", 1000, std::nullopt}, Case{"exact.log", 1000, 1000},
                          Case{"small", 1000, 10}, Case{"over", nullptr, 1001}, Case{"over", 1001, 1001},
                          Case{"exact", 999, std::nullopt}}) {
        const RecordingAnswer answer = read(c.name, c.most);
        const std::string label = std::string(c.name) + " at " + c.most.dump();
        if (c.content_size) {
            ASSERT_TRUE(answer.resolved) << label << ": " << answer.rejected.value_or("");
            EXPECT_EQ(json::parse(*answer.resolved)["content"].get<std::string>().size(), *c.content_size) << label;
        } else {
            EXPECT_EQ(answer.rejected.value_or("answered"),
                      c.most == 999 ? "Failed to read file: the file is larger than 999 bytes" : refused_text)
                << label;
        }
    }
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(call("sftp_disconnect", on).is_null());
}

// Keeps an answer that came as bytes apart from one that came as JSON text.
class BytesRecordingAnswer : public RecordingAnswer {
public:
    void resolve_bytes(std::vector<uint8_t> answered) override {
        ++answers;
        bytes = std::move(answered);
    }
    std::optional<std::vector<uint8_t>> bytes;
};

TEST_F(DispatchEndToEnd, RawBytesGoUpAndComeDownWhole) {
    json arguments = connect_arguments("key");
    arguments["connectionId"] = "raw-bytes";
    ASSERT_TRUE(call("sftp_connect", arguments).is_null());
    const std::string home = call("sftp_get_home", {{"connectionId", "raw-bytes"}}).get<std::string>();
    const std::string file = home + "/raw-bytes-" + std::to_string(getpid()) + ".bin";

    std::vector<uint8_t> every_value(256 * 3);
    for (std::size_t i = 0; i < every_value.size(); ++i) {
        every_value[i] = static_cast<uint8_t>(255 - i % 256);
    }
    const std::string upload = json({{"connectionId", "raw-bytes"}, {"remotePath", file}}).dump();
    RecordingAnswer uploaded;
    std::vector<uint8_t> sent = every_value;
    ASSERT_TRUE(dispatch_command_input("sftp_upload", CommandInput{upload, "data", &sent}, uploaded, shell_));
    EXPECT_EQ(uploaded.resolved, "null") << uploaded.rejected.value_or("");

    const std::string download = json({{"connectionId", "raw-bytes"}, {"path", file}}).dump();
    BytesRecordingAnswer as_bytes;
    ASSERT_TRUE(dispatch_command_input("sftp_download", CommandInput{download}, as_bytes, shell_));
    EXPECT_EQ(as_bytes.answers, 1);
    EXPECT_EQ(as_bytes.bytes, every_value);
    // An answerer that takes only text gets the same bytes as a JSON array.
    EXPECT_EQ(call("sftp_download", json::parse(download)), json(every_value));

    EXPECT_TRUE(call("sftp_delete", {{"connectionId", "raw-bytes"}, {"path", file}, {"isDir", false}}).is_null());
    EXPECT_TRUE(call("sftp_disconnect", {{"connectionId", "raw-bytes"}}).is_null());
}

}  // namespace
}  // namespace termwick
