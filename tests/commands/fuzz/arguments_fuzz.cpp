// Fuzzes the command layer's argument handling: random argument texts for every command (the
// two connect commands only as far as their arguments, so nothing reaches the network), and the
// byte-list reader against the generic JSON reader.
#include "commands/byte_array_parse.h"
#include "commands/generic_byte_array.h"
#include "commands/command_arguments.h"
#include "commands/dispatch_command.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace {

using namespace termwick;

class Answer : public CommandAnswer {
public:
    void resolve(std::string) override { ++answers; }
    void reject(std::string) override { ++answers; }
    int answers = 0;
};

class Shell : public ShellHandle {
public:
    void emit(std::string_view, std::string) override {}
};

constexpr std::array<std::string_view, 15> kOfflineCommands = {
    "ssh_disconnect", "ssh_write",  "ssh_resize",      "ssh_is_connected", "ssh_list_connections",
    "sftp_disconnect", "sftp_list_dir", "sftp_read_file", "sftp_write_file", "sftp_delete",
    "sftp_rename",    "sftp_create_dir", "sftp_upload", "sftp_download", "sftp_get_home",
};


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const unsigned selector = data[0];

    if (parse_byte_array_json(text) != termwick::testing::generic_byte_array(text)) {
        __builtin_trap();
    }

    if (selector < kOfflineCommands.size()) {
        Answer answer;
        auto shell = std::make_shared<Shell>();
        if (!dispatch_command(kOfflineCommands[selector], text, answer, shell) || answer.answers != 1) {
            __builtin_trap();
        }
        return 0;
    }

    const CommandArguments arguments(text);
    for (std::string_view key : {"connectionId", "host", "username", "authType", "path"}) {
        (void)arguments.text(key);
    }
    for (std::string_view key : {"password", "keyPath", "passphrase"}) {
        (void)arguments.optional_text(key);
    }
    (void)arguments.u16("port");
    (void)arguments.u32("cols");
    (void)arguments.optional_u64("maxBytes");
    (void)arguments.boolean("isBinary");
    (void)arguments.bytes("data");
    return 0;
}
