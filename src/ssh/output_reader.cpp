#include "ssh/output_reader.h"

#include "common/exception_cause.h"
#include "ssh/pending_output.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace termwick {
namespace {

// At most this much output goes out per pass, as one event.
constexpr std::size_t kReadBufferBytes = 65'536;
// Between passes; the pause holds no lock.
constexpr std::chrono::milliseconds kPassInterval{10};
// Output that may be on its way to the pages, not yet written, before the reader stops reading
// and leaves the rest to the server's flow control: 32 events of a full buffer.
constexpr std::size_t kPendingLimitBytes = 32 * kReadBufferBytes;

enum class PassOutcome { kGoOn, kEnd };

// Without `read`, the pass only looks whether the connection is still there.
PassOutcome run_pass(SshConnectionTable& table, const std::string& id, const std::string& data_event,
                     ShellHandle& shell, std::vector<uint8_t>& buffer, PendingOutput& pending, bool read) {
    LockedConnection connection(table, id);
    if (!connection) {
        return PassOutcome::kEnd;
    }
    if (!read) {
        return PassOutcome::kGoOn;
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
        shell.emit_bytes(data_event, std::span(buffer.data(), filled), pending.add(filled));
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
            // No lock is held: while the pages write nothing, the output waits at the server, and
            // the reader still ends once the connection is gone.
            const bool room = pending->wait_below(kPendingLimitBytes, kPassInterval);
            if (run_pass(*table, id, data_event, *shell, buffer, *pending, room) == PassOutcome::kEnd) {
                break;
            }
            if (room) {
                std::this_thread::sleep_for(kPassInterval);
            }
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
