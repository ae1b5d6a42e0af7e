#include "commands/dispatch_command.h"

#include "commands/command_arguments.h"
#include "commands/connect_commands.h"
#include "commands/json_answers.h"
#include "commands/shell_texts.h"
#include "common/exception_cause.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/sftp_connection_table.h"
#include "ssh/connection_info.h"
#include "ssh/terminal_operations.h"

#include <array>
#include <new>
#include <optional>
#include <stdexcept>

namespace termwick {
namespace {

// One call's arguments, taken one after another. After the first argument that is missing or
// does not convert, the rest are not looked at and give empty values; `refusal` then names that
// argument's key and the command.
class Call {
public:
    Call(std::string_view command, const CommandInput& input, const std::shared_ptr<ShellHandle>& shell)
        : command_(command), arguments_(input), shell_(shell) {}

    const std::shared_ptr<ShellHandle>& shell() const { return shell_; }

    std::string text(std::string_view key) { return take(key, &CommandArguments::text); }
    std::optional<std::string> optional_text(std::string_view key) {
        return take(key, &CommandArguments::optional_text);
    }
    bool boolean(std::string_view key) { return take(key, &CommandArguments::boolean); }
    uint16_t u16(std::string_view key) { return take(key, &CommandArguments::u16); }
    uint32_t u32(std::string_view key) { return take(key, &CommandArguments::u32); }
    std::optional<uint64_t> optional_u64(std::string_view key) { return take(key, &CommandArguments::optional_u64); }
    std::vector<uint8_t> bytes(std::string_view key) { return take(key, &CommandArguments::bytes); }

    const std::optional<Failure>& refusal() const { return refusal_; }

private:
    template <class T>
    T take(std::string_view key, Result<T> (CommandArguments::*convert)(std::string_view) const) {
        if (refusal_) {
            return T{};
        }
        Result<T> value = (arguments_.*convert)(key);
        if (!value.ok()) {
            refusal_ = Failure{invalid_arguments_text(command_, key, value.error())};
            return T{};
        }
        return std::move(value.value());
    }

    std::string_view command_;
    CommandArguments arguments_;
    const std::shared_ptr<ShellHandle>& shell_;
    std::optional<Failure> refusal_;
};

using Answer = Result<std::string>;  // the JSON text of the answer, or the rejection's text
using BytesAnswer = Result<std::vector<uint8_t>>;

Answer answer_null(const Status& status) {
    if (!status.ok()) {
        return status.failure();
    }
    return std::string("null");
}

template <class T, class Encode>
Answer answer_with(Result<T> result, Encode&& encode) {
    if (!result.ok()) {
        return result.failure();
    }
    return std::forward<Encode>(encode)(result.value());
}

// host, port, username, authType, password, keyPath, passphrase, in this order.
ConnectArguments connect_arguments(Call& call) {
    ConnectArguments arguments;
    arguments.host = call.text("host");
    arguments.port = call.u16("port");
    arguments.username = call.text("username");
    arguments.auth_type = call.text("authType");
    arguments.password = call.optional_text("password");
    arguments.key_path = call.optional_text("keyPath");
    arguments.passphrase = call.optional_text("passphrase");
    return arguments;
}

Answer run_ssh_connect(Call& call) {
    auto arguments = connect_arguments(call);
    if (call.refusal()) return *call.refusal();
    return answer_with(ssh_connect(call.shell(), std::move(arguments)), json_string);
}

Answer run_ssh_disconnect(Call& call) {
    const auto id = call.text("connectionId");
    if (call.refusal()) return *call.refusal();
    ssh_table_disconnect(*ssh_table_init(), id);
    return std::string("null");
}

Answer run_ssh_write(Call& call) {
    const auto id = call.text("connectionId");
    const auto data = call.bytes("data");
    if (call.refusal()) return *call.refusal();
    return answer_null(ssh_table_write(*ssh_table_init(), id, data));
}

Answer run_ssh_resize(Call& call) {
    const auto id = call.text("connectionId");
    const auto cols = call.u32("cols");
    const auto rows = call.u32("rows");
    if (call.refusal()) return *call.refusal();
    return answer_null(ssh_table_resize(*ssh_table_init(), id, cols, rows));
}

Answer run_ssh_is_connected(Call& call) {
    const auto id = call.text("connectionId");
    if (call.refusal()) return *call.refusal();
    return std::string(ssh_table_is_connected(*ssh_table_init(), id) ? "true" : "false");
}

Answer run_ssh_list_connections(Call&) {
    return json_array(ssh_table_list_connections(*ssh_table_init()), serialize_connection_info);
}

Answer run_sftp_connect(Call& call) {
    const auto id = call.text("connectionId");
    auto arguments = connect_arguments(call);
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_connect(id, std::move(arguments)));
}

Answer run_sftp_disconnect(Call& call) {
    const auto id = call.text("connectionId");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_disconnect(*sftp_table_init(), id));
}

Answer run_sftp_list_dir(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    if (call.refusal()) return *call.refusal();
    return answer_with(sftp_table_list_dir(*sftp_table_init(), id, path),
                       [](const auto& entries) { return json_array(entries, serialize_file_entry); });
}

Answer run_sftp_read_file(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    const auto most_bytes = call.optional_u64("maxBytes");
    if (call.refusal()) return *call.refusal();
    return answer_with(sftp_table_read_file(*sftp_table_init(), id, path, whole_file_bound(), most_bytes),
                       serialize_file_content);
}

Answer run_sftp_write_file(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    const auto content = call.text("content");
    const auto is_binary = call.boolean("isBinary");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_write_file(*sftp_table_init(), id, path, content, is_binary));
}

Answer run_sftp_delete(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    const auto is_dir = call.boolean("isDir");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_delete(*sftp_table_init(), id, path, is_dir));
}

Answer run_sftp_rename(Call& call) {
    const auto id = call.text("connectionId");
    const auto old_path = call.text("oldPath");
    const auto new_path = call.text("newPath");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_rename(*sftp_table_init(), id, old_path, new_path));
}

Answer run_sftp_create_dir(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_create_dir(*sftp_table_init(), id, path));
}

Answer run_sftp_upload(Call& call) {
    const auto id = call.text("connectionId");
    const auto remote_path = call.text("remotePath");
    const auto data = call.bytes("data");
    if (call.refusal()) return *call.refusal();
    return answer_null(sftp_table_upload(*sftp_table_init(), id, remote_path, data));
}

BytesAnswer run_sftp_download(Call& call) {
    const auto id = call.text("connectionId");
    const auto path = call.text("path");
    if (call.refusal()) return *call.refusal();
    return sftp_table_download(*sftp_table_init(), id, path);
}

Answer run_sftp_get_home(Call& call) {
    const auto id = call.text("connectionId");
    if (call.refusal()) return *call.refusal();
    return answer_with(sftp_table_get_home(*sftp_table_init(), id), json_string);
}

// A command whose memory ran out fails like any other, and so does one that throws anything
// else: the program goes on.
template <class Value>
Result<Value> run_guarded(Result<Value> (*run)(Call&), std::string_view command, const CommandInput& input,
                          const std::shared_ptr<ShellHandle>& shell) {
    try {
        Call call(command, input, shell);
        return run(call);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (...) {
        return Failure{unexpected_failure_text(command, exception_cause())};
    }
    return Failure{out_of_memory_text(command)};
}

// Encoding the answer takes memory too: running out there, or any other exception, fails the
// command the same way.
template <class Value, class Resolve>
void deliver(Result<Value> result, CommandAnswer& answer, Resolve resolve, std::string_view command) {
    if (!result.ok()) {
        answer.reject(result.error());
        return;
    }
    try {
        (answer.*resolve)(std::move(result.value()));
        return;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    } catch (...) {
        answer.reject(unexpected_failure_text(command, exception_cause()));
        return;
    }
    answer.reject(out_of_memory_text(command));
}

// Each command answers either JSON text or bytes.
struct Command {
    std::string_view name;
    Answer (*run)(Call&) = nullptr;
    BytesAnswer (*run_bytes)(Call&) = nullptr;
};

constexpr std::array<Command, 17> kCommands = {{
    {"ssh_connect", run_ssh_connect},
    {"ssh_disconnect", run_ssh_disconnect},
    {"ssh_write", run_ssh_write},
    {"ssh_resize", run_ssh_resize},
    {"ssh_is_connected", run_ssh_is_connected},
    {"ssh_list_connections", run_ssh_list_connections},
    {"sftp_connect", run_sftp_connect},
    {"sftp_disconnect", run_sftp_disconnect},
    {"sftp_list_dir", run_sftp_list_dir},
    {"sftp_read_file", run_sftp_read_file},
    {"sftp_write_file", run_sftp_write_file},
    {"sftp_delete", run_sftp_delete},
    {"sftp_rename", run_sftp_rename},
    {"sftp_create_dir", run_sftp_create_dir},
    {"sftp_upload", run_sftp_upload},
    {"sftp_download", nullptr, run_sftp_download},
    {"sftp_get_home", run_sftp_get_home},
}};

}  // namespace

bool dispatch_command_input(std::string_view name, const CommandInput& input, CommandAnswer& answer,
                            const std::shared_ptr<ShellHandle>& shell) {
    for (const Command& command : kCommands) {
        if (command.name != name) {
            continue;
        }
        if (command.run_bytes != nullptr) {
            deliver(run_guarded(command.run_bytes, command.name, input, shell), answer,
                    &CommandAnswer::resolve_bytes, command.name);
        } else {
            deliver(run_guarded(command.run, command.name, input, shell), answer, &CommandAnswer::resolve,
                    command.name);
        }
        return true;
    }
    return false;
}

bool dispatch_command(std::string_view name, std::string_view arguments_json, CommandAnswer& answer,
                      const std::shared_ptr<ShellHandle>& shell) {
    return dispatch_command_input(name, CommandInput{arguments_json}, answer, shell);
}

}  // namespace termwick
