#include "commands/dispatch_command.h"

#include "commands/command_arguments.h"
#include "commands/connect_commands.h"
#include "commands/json_answers.h"
#include "commands/shell_texts.h"
#include "sftp/file_operations.h"
#include "sftp/list_dir.h"
#include "sftp/path_operations.h"
#include "sftp/sftp_connection_table.h"
#include "ssh/connection_info.h"
#include "ssh/terminal_operations.h"

#include <array>

namespace termwick {
namespace {

// One call's arguments; a refusal names the key and the command.
class Call {
public:
    Call(std::string_view command, const CommandInput& input, const std::shared_ptr<ShellHandle>& shell)
        : command_(command), arguments_(input), shell_(shell) {}

    const std::shared_ptr<ShellHandle>& shell() const { return shell_; }

    Result<std::string> text(std::string_view key) const { return named(arguments_.text(key), key); }
    Result<std::optional<std::string>> optional_text(std::string_view key) const {
        return named(arguments_.optional_text(key), key);
    }
    Result<bool> boolean(std::string_view key) const { return named(arguments_.boolean(key), key); }
    Result<uint16_t> u16(std::string_view key) const { return named(arguments_.u16(key), key); }
    Result<uint32_t> u32(std::string_view key) const { return named(arguments_.u32(key), key); }
    Result<std::vector<uint8_t>> bytes(std::string_view key) const { return named(arguments_.bytes(key), key); }

private:
    template <class T>
    Result<T> named(Result<T> value, std::string_view key) const {
        if (!value.ok()) {
            return Failure{invalid_arguments_text(command_, key, value.error())};
        }
        return value;
    }

    std::string_view command_;
    CommandArguments arguments_;
    const std::shared_ptr<ShellHandle>& shell_;
};

using Answer = Result<std::string>;  // the JSON text of the answer, or the rejection's text
using BytesAnswer = Result<std::vector<uint8_t>>;

Answer answer_null(const Status& status) {
    if (!status.ok()) {
        return status.failure();
    }
    return std::string("null");
}

// host, port, username, authType, password, keyPath, passphrase, in this order.
Result<ConnectArguments> connect_arguments(const Call& call) {
    ConnectArguments arguments;
    auto host = call.text("host");
    if (!host.ok()) return host.failure();
    auto port = call.u16("port");
    if (!port.ok()) return port.failure();
    auto username = call.text("username");
    if (!username.ok()) return username.failure();
    auto auth_type = call.text("authType");
    if (!auth_type.ok()) return auth_type.failure();
    auto password = call.optional_text("password");
    if (!password.ok()) return password.failure();
    auto key_path = call.optional_text("keyPath");
    if (!key_path.ok()) return key_path.failure();
    auto passphrase = call.optional_text("passphrase");
    if (!passphrase.ok()) return passphrase.failure();
    return ConnectArguments{std::move(host.value()),     port.value(),
                            std::move(username.value()), std::move(auth_type.value()),
                            std::move(password.value()), std::move(key_path.value()),
                            std::move(passphrase.value())};
}

Answer run_ssh_connect(const Call& call) {
    auto arguments = connect_arguments(call);
    if (!arguments.ok()) return arguments.failure();
    auto id = ssh_connect(call.shell(), std::move(arguments.value()));
    if (!id.ok()) return id.failure();
    return json_string(id.value());
}

Answer run_ssh_disconnect(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    ssh_table_disconnect(*ssh_table_init(), id.value());
    return std::string("null");
}

Answer run_ssh_write(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto data = call.bytes("data");
    if (!data.ok()) return data.failure();
    return answer_null(ssh_table_write(*ssh_table_init(), id.value(), data.value()));
}

Answer run_ssh_resize(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto cols = call.u32("cols");
    if (!cols.ok()) return cols.failure();
    auto rows = call.u32("rows");
    if (!rows.ok()) return rows.failure();
    return answer_null(ssh_table_resize(*ssh_table_init(), id.value(), cols.value(), rows.value()));
}

Answer run_ssh_is_connected(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    return std::string(ssh_table_is_connected(*ssh_table_init(), id.value()) ? "true" : "false");
}

Answer run_ssh_list_connections(const Call&) {
    return json_array(ssh_table_list_connections(*ssh_table_init()), serialize_connection_info);
}

Answer run_sftp_connect(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto arguments = connect_arguments(call);
    if (!arguments.ok()) return arguments.failure();
    return answer_null(sftp_connect(id.value(), std::move(arguments.value())));
}

Answer run_sftp_disconnect(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    return answer_null(sftp_table_disconnect(id.value()));
}

Answer run_sftp_list_dir(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    auto entries = sftp_table_list_dir(id.value(), path.value());
    if (!entries.ok()) return entries.failure();
    return json_array(entries.value(), serialize_file_entry);
}

Answer run_sftp_read_file(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    auto content = sftp_table_read_file(id.value(), path.value());
    if (!content.ok()) return content.failure();
    return serialize_file_content(content.value());
}

Answer run_sftp_write_file(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    auto content = call.text("content");
    if (!content.ok()) return content.failure();
    auto is_binary = call.boolean("isBinary");
    if (!is_binary.ok()) return is_binary.failure();
    return answer_null(sftp_table_write_file(id.value(), path.value(), content.value(), is_binary.value()));
}

Answer run_sftp_delete(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    auto is_dir = call.boolean("isDir");
    if (!is_dir.ok()) return is_dir.failure();
    return answer_null(sftp_table_delete(id.value(), path.value(), is_dir.value()));
}

Answer run_sftp_rename(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto old_path = call.text("oldPath");
    if (!old_path.ok()) return old_path.failure();
    auto new_path = call.text("newPath");
    if (!new_path.ok()) return new_path.failure();
    return answer_null(sftp_table_rename(id.value(), old_path.value(), new_path.value()));
}

Answer run_sftp_create_dir(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    return answer_null(sftp_table_create_dir(id.value(), path.value()));
}

Answer run_sftp_upload(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto remote_path = call.text("remotePath");
    if (!remote_path.ok()) return remote_path.failure();
    auto data = call.bytes("data");
    if (!data.ok()) return data.failure();
    return answer_null(sftp_table_upload(id.value(), remote_path.value(), data.value()));
}

BytesAnswer run_sftp_download(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto path = call.text("path");
    if (!path.ok()) return path.failure();
    return sftp_table_download(id.value(), path.value());
}

Answer run_sftp_get_home(const Call& call) {
    auto id = call.text("connectionId");
    if (!id.ok()) return id.failure();
    auto home = sftp_table_get_home(id.value());
    if (!home.ok()) return home.failure();
    return json_string(home.value());
}

// Each command answers either JSON text or bytes.
struct Command {
    std::string_view name;
    Answer (*run)(const Call&) = nullptr;
    BytesAnswer (*run_bytes)(const Call&) = nullptr;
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

template <class Value, class Resolve>
void answer_with(Result<Value> result, CommandAnswer& answer, Resolve resolve) {
    if (result.ok()) {
        (answer.*resolve)(std::move(result.value()));
    } else {
        answer.reject(result.error());
    }
}

}  // namespace

bool dispatch_command_input(std::string_view name, const CommandInput& input, CommandAnswer& answer,
                            const std::shared_ptr<ShellHandle>& shell) {
    for (const Command& command : kCommands) {
        if (command.name != name) {
            continue;
        }
        const Call call(command.name, input, shell);
        if (command.run_bytes != nullptr) {
            answer_with(command.run_bytes(call), answer, &CommandAnswer::resolve_bytes);
        } else {
            answer_with(command.run(call), answer, &CommandAnswer::resolve);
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
