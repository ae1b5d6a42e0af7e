#include "commands/connect_commands.h"

#include "commands/auth_choice.h"
#include "sftp/sftp_connection_table.h"
#include "ssh/output_reader.h"
#include "ssh/table_connect.h"

namespace termwick {

Result<std::string> ssh_connect(std::shared_ptr<ShellHandle> shell, ConnectArguments arguments) {
    auto auth = choose_auth_method(arguments.auth_type, std::move(arguments.password), std::move(arguments.key_path),
                                   std::move(arguments.passphrase));
    if (!auth.ok()) {
        return Failure{auth.error()};
    }
    ConnectionParams params{std::move(arguments.host), arguments.port, std::move(arguments.username),
                            std::move(auth.value())};
    std::shared_ptr<SshConnectionTable> table = ssh_table_init();
    auto id = ssh_table_connect(*table, std::move(params));
    if (!id.ok()) {
        return Failure{id.error()};
    }
    ssh_table_start_reader(table, id.value(), std::move(shell));
    return id;
}

Status sftp_connect(const std::string& connection_id, ConnectArguments arguments) {
    auto auth = choose_auth_method(arguments.auth_type, std::move(arguments.password), std::move(arguments.key_path),
                                   std::move(arguments.passphrase));
    if (!auth.ok()) {
        return Failure{auth.error()};
    }
    return sftp_table_connect(*sftp_table_init(), connection_id, arguments.host, arguments.port, arguments.username,
                              auth.value());
}

}  // namespace termwick
