#include "sftp/sftp_connection_table.h"

#include "ssh/library_error.h"
#include "ssh/open_session.h"

namespace termwick {

std::shared_ptr<SftpConnectionTable> sftp_table_init() {
    // Made once, under the language's own guard, and never destroyed: at exit no session is
    // released, as that would talk to servers after the crypto library has been torn down.
    static const auto* const table =
        new std::shared_ptr<SftpConnectionTable>(std::make_shared<SftpConnectionTable>());
    return *table;
}

Status sftp_table_connect(SftpConnectionTable& table, const std::string& connection_id, const std::string& host,
                          uint16_t port, const std::string& username, const AuthMethod& auth) {
    auto session = open_ssh_session(host, port, username, auth);
    if (!session.ok()) {
        return Failure{session.error()};
    }
    SessionHandle handle = std::move(session.value());
    LIBSSH2_SFTP* raw_sftp = libssh2_sftp_init(handle->raw());
    if (raw_sftp == nullptr) {
        return Failure{"Failed to create SFTP session: " + session_last_error(handle->raw())};
    }
    auto entry = std::make_shared<LockedSftpConnection>();
    entry->connection.sftp = std::make_unique<SftpSubsystem>(raw_sftp, handle);
    entry->connection.session = std::move(handle);

    std::lock_guard lock(table.mutex);
    auto [slot, inserted] = table.entries.try_emplace(connection_id, entry);
    if (!inserted) {
        // The old entry is released here, under the table lock: nothing else holds it.
        std::swap(slot->second, entry);
        entry.reset();
    }
    return {};
}

Status sftp_table_disconnect(SftpConnectionTable& table, const std::string& connection_id) {
    std::lock_guard lock(table.mutex);
    table.entries.erase(connection_id);
    return {};
}

}  // namespace termwick
