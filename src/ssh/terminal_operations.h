#pragma once

#include "common/result.h"
#include "ssh/connection_table.h"

#include <cstdint>
#include <span>
#include <string>

namespace termwick {

// Sends every byte to the shell, blocking until the server has taken them all, for at most 30 s
// in all. "Connection not found", or "Failed to write: " and the cause (a time-out once the 30 s
// have passed, the bytes taken before it having been sent).
Status ssh_table_write(SshConnectionTable& table, const std::string& id, std::span<const uint8_t> data);

// Sends the pseudo-terminal's new size in character cells.
// "Connection not found", or "Failed to resize PTY: " and the cause.
Status ssh_table_resize(SshConnectionTable& table, const std::string& id, uint32_t cols, uint32_t rows);

// Takes the connection out of the table and releases it; an unknown id does nothing.
void ssh_table_disconnect(SshConnectionTable& table, const std::string& id);

// False for an unknown id and once the channel is at end of file with all output read.
bool ssh_table_is_connected(SshConnectionTable& table, const std::string& id);

}  // namespace termwick
