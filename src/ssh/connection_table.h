#pragma once

#include "ssh/channel.h"
#include "ssh/connection_params.h"
#include "ssh/session.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace termwick {

// One open terminal connection. Used only with the table lock and then `mutex` held.
struct SshConnection {
    SshConnection(SessionHandle opened, LIBSSH2_CHANNEL* opened_channel, ConnectionParams connection_params)
        : session(opened), channel(opened, opened_channel), params(std::move(connection_params)) {}

    // Non-blocking whenever no operation holds the table lock.
    SessionHandle session;
    // The "session" channel with its pseudo-terminal and shell; released before the session.
    SshChannel channel;
    ConnectionParams params;
    std::mutex mutex;
};

// The open terminal connections by id. Lock order everywhere: `mutex`, then a connection's.
struct SshConnectionTable {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<SshConnection>> connections;
};

// The process-wide table, made empty by the first call; later and concurrent calls share it.
std::shared_ptr<SshConnectionTable> ssh_table_init();

// The table lock, then the lock of the connection stored under an id if there is one; both
// held for the guard's life and released in the reverse order.
class LockedConnection {
public:
    LockedConnection(SshConnectionTable& table, const std::string& id);

    SshConnection* get() const { return connection_.get(); }
    SshConnection* operator->() const { return connection_.get(); }
    explicit operator bool() const { return connection_ != nullptr; }

private:
    std::unique_lock<std::mutex> table_lock_;
    std::shared_ptr<SshConnection> connection_;
    std::unique_lock<std::mutex> connection_lock_;
};

}  // namespace termwick
