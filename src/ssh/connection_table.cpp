#include "ssh/connection_table.h"

namespace termwick {

std::shared_ptr<SshConnectionTable> ssh_table_init() {
    // A function's static is made once, under the language's own guard.
    static const std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    return table;
}

LockedConnection::LockedConnection(SshConnectionTable& table, const std::string& id)
    : table_lock_(table.mutex) {
    if (auto found = table.connections.find(id); found != table.connections.end()) {
        connection_ = found->second;
        connection_lock_ = std::unique_lock<std::mutex>(connection_->mutex);
    }
}

}  // namespace termwick
