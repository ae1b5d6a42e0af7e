#pragma once

#include "ssh/channel.h"
#include "ssh/connection_params.h"
#include "ssh/session.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace termwick {

// One open terminal connection. Used only with `mutex` held; lives as long as its table entry
// and the operations that hold it.
struct SshConnection {
    SshConnection(SessionHandle opened, LIBSSH2_CHANNEL* opened_channel, ConnectionParams connection_params)
        : session(opened), channel(opened, opened_channel), params(std::move(connection_params)) {}

    // Non-blocking whenever no operation holds `mutex`.
    SessionHandle session;
    // The "session" channel with its pseudo-terminal and shell; released before the session.
    SshChannel channel;
    ConnectionParams params;
    std::mutex mutex;
    // Whether it is in the table. An operation that found it just before it left sees it gone
    // once it holds `mutex`.
    std::atomic<bool> stored{false};
};

// The open terminal connections by id. Its lock is held only to find, store or take out an
// entry, never while waiting for a connection's lock, and never taken with one held.
class SshConnectionTable {
public:
    using Entry = std::pair<std::string, std::shared_ptr<SshConnection>>;

    // The connection stored under exactly this id, or null.
    std::shared_ptr<SshConnection> find(const std::string& id) const;
    // Stores the connection under the id; answers the one it replaced, now out, or null.
    std::shared_ptr<SshConnection> store(const std::string& id, std::shared_ptr<SshConnection> connection);
    // Takes the entry out; answers its connection, or null for an unknown id.
    std::shared_ptr<SshConnection> take(const std::string& id);
    // Every entry, in the map's own order.
    std::vector<Entry> entries() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<SshConnection>> connections_;
};

// The process-wide table, made empty by the first call; later and concurrent calls share it.
std::shared_ptr<SshConnectionTable> ssh_table_init();

// The lock of the connection stored under an id, if there is one, held for the guard's life;
// the table's lock only while finding it. A connection taken out of the table before its lock
// was had counts as not found.
class LockedConnection {
public:
    LockedConnection(const SshConnectionTable& table, const std::string& id);

    SshConnection* get() const { return connection_.get(); }
    SshConnection* operator->() const { return connection_.get(); }
    explicit operator bool() const { return connection_ != nullptr; }

private:
    std::shared_ptr<SshConnection> connection_;
    // Declared last, so let go before the connection, which may be released with it.
    std::unique_lock<std::mutex> connection_lock_;
};

}  // namespace termwick
