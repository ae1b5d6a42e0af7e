#include "ssh/connection_table.h"

namespace termwick {

std::shared_ptr<SshConnection> SshConnectionTable::find(const std::string& id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(id);
    return found == connections_.end() ? nullptr : found->second;
}

std::shared_ptr<SshConnection> SshConnectionTable::store(const std::string& id,
                                                         std::shared_ptr<SshConnection> connection) {
    connection->stored = true;
    std::lock_guard<std::mutex> lock(mutex_);
    auto replaced = std::exchange(connections_[id], std::move(connection));
    if (replaced) {
        replaced->stored = false;
    }
    return replaced;
}

std::shared_ptr<SshConnection> SshConnectionTable::take(const std::string& id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = connections_.find(id);
    if (found == connections_.end()) {
        return nullptr;
    }
    auto taken = std::move(found->second);
    connections_.erase(found);
    taken->stored = false;
    return taken;
}

std::vector<SshConnectionTable::Entry> SshConnectionTable::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {connections_.begin(), connections_.end()};
}

std::shared_ptr<SshConnectionTable> ssh_table_init() {
    // A function's static is made once, under the language's own guard.
    static const std::shared_ptr<SshConnectionTable> table = std::make_shared<SshConnectionTable>();
    return table;
}

LockedConnection::LockedConnection(const SshConnectionTable& table, const std::string& id)
    : connection_(table.find(id)) {
    if (!connection_) {
        return;
    }
    connection_lock_ = std::unique_lock<std::mutex>(connection_->mutex);
    if (!connection_->stored) {
        connection_lock_.unlock();
        connection_.reset();
    }
}

}  // namespace termwick
