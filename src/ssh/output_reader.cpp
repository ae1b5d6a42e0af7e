#include "ssh/output_reader.h"

#include "common/byte_array_json.h"
#include "common/exception_cause.h"
#include "ssh/pending_output.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

namespace termwick {
namespace {

// At most this much output goes out per pass, as one event.
constexpr std::size_t kReadBufferBytes = 65'536;
// Between passes; the pause holds no lock.
constexpr std::chrono::milliseconds kPassInterval{10};
// Event text that may wait for delivery before the reader waits too, leaving the rest to the
// server's flow control: some 32 events of a full buffer.
constexpr std::size_t kPendingLimitBytes = 8 * 1024 * 1024;

enum class PassOutcome { kGoOn, kEnd };

PassOutcome run_pass(SshConnectionTable& table, const std::string& id, const std::string& data_event,
                     ShellHandle& shell, std::vector<uint8_t>& buffer, PendingOutput& pending) {
    LockedConnection connection(table, id);
    if (!connection) {
        return PassOutcome::kEnd;
    }
    LIBSSH2_CHANNEL* channel = connection->channel.raw();
    if (libssh2_channel_eof(channel) != 0) {
        return PassOutcome::kEnd;
    }
    // Each read gives at most one packet's worth: read on until the buffer is full or nothing
    // more is ready.
    std::size_t filled = 0;
    ssize_t last = 0;
    while (filled < buffer.size()) {
        last = libssh2_channel_read_ex(channel, 0, reinterpret_cast<char*>(buffer.data() + filled),
                                       buffer.size() - filled);
        if (last <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(last);
    }
    if (filled > 0) {
        std::string payload;
        append_byte_array_json(payload, buffer.data(), filled);
        auto delivered = pending.add(payload.size());
        shell.emit_then(data_event, std::move(payload), std::move(delivered));
    }
    if (last >= 0 || last == LIBSSH2_ERROR_EAGAIN) {
        return PassOutcome::kGoOn;
    }
    return PassOutcome::kEnd;
}

}  // namespace

void ssh_reader_loop(std::shared_ptr<SshConnectionTable> table, std::string id, std::shared_ptr<ShellHandle> shell) {
    const std::string data_event = "ssh-data-" + id;
    // Reused from pass to pass: only the bytes a read returns are ever looked at.
    std::vector<uint8_t> buffer(kReadBufferBytes);
    const auto pending = std::make_shared<PendingOutput>();
    try {
        for (;;) {
            // No lock is held: while the pages take nothing, the output waits at the server.
            pending->wait_below(kPendingLimitBytes);
            if (run_pass(*table, id, data_event, *shell, buffer, *pending) == PassOutcome::kEnd) {
                break;
            }
            std::this_thread::sleep_for(kPassInterval);
        }
    } catch (...) {
        // The connection ends as on a read error; the process goes on.
        std::fprintf(stderr, "the output reader of %s stopped: %s\n", id.c_str(), exception_cause().c_str());
    }
    shell->emit("ssh-closed-" + id, "null");
}

void ssh_table_start_reader(std::shared_ptr<SshConnectionTable> table, std::string id,
                            std::shared_ptr<ShellHandle> shell) {
    try {
        std::thread(ssh_reader_loop, std::move(table), std::move(id), std::move(shell)).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "failed to spawn thread: %s\n", error.code().message().c_str());
        std::abort();
    }
}

}  // namespace termwick
