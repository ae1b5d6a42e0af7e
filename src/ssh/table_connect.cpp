#include "ssh/table_connect.h"

#include "platform/random_id.h"
#include "ssh/library_error.h"
#include "ssh/open_session.h"

#include <string_view>

namespace termwick {
namespace {

constexpr std::string_view kChannelType = "session";
// libssh2's own defaults.
constexpr unsigned kChannelWindowBytes = 2 * 1024 * 1024;
constexpr unsigned kChannelPacketBytes = 32'768;

constexpr std::string_view kTerminalType = "xterm-256color";
constexpr int kInitialColumns = 80;
constexpr int kInitialRows = 24;

constexpr std::string_view kShellRequest = "shell";

}  // namespace

Result<std::string> ssh_table_connect(SshConnectionTable& table, ConnectionParams params) {
    auto opened = open_ssh_session(params.host, params.port, params.username, params.auth);
    if (!opened.ok()) {
        return Failure{opened.error()};
    }
    SessionHandle session = std::move(opened.value());
    LIBSSH2_SESSION* raw = session->raw();

    LIBSSH2_CHANNEL* channel =
        libssh2_channel_open_ex(raw, kChannelType.data(), static_cast<unsigned>(kChannelType.size()),
                                kChannelWindowBytes, kChannelPacketBytes, nullptr, 0);
    if (channel == nullptr) {
        return Failure{"Failed to create channel: " + session_last_error(raw)};
    }
    auto connection = std::make_shared<SshConnection>(session, channel, std::move(params));

    // A server may send standard error as extended data even with a pseudo-terminal; merged, it
    // reaches the terminal in order and never sits unread, which would hold back end of file.
    libssh2_channel_handle_extended_data2(channel, LIBSSH2_CHANNEL_EXTENDED_DATA_MERGE);

    if (const int rc = libssh2_channel_request_pty_ex(channel, kTerminalType.data(),
                                                      static_cast<unsigned>(kTerminalType.size()), nullptr, 0,
                                                      kInitialColumns, kInitialRows, 0, 0);
        rc != 0) {
        return Failure{"Failed to request PTY: " + session_status_error(raw, rc)};
    }
    if (const int rc = libssh2_channel_process_startup(channel, kShellRequest.data(),
                                                       static_cast<unsigned>(kShellRequest.size()), nullptr, 0);
        rc != 0) {
        return Failure{"Failed to start shell: " + session_status_error(raw, rc)};
    }
    libssh2_session_set_blocking(raw, 0);

    std::string id = random_uuid_v4();
    // An entry it replaces is released here, after the table lock: its close exchange must not
    // hold up the other connections.
    table.store(id, std::move(connection));
    return id;
}

}  // namespace termwick
