#pragma once

#include "common/shell_handle.h"
#include "ssh/connection_table.h"

#include <memory>
#include <string>

namespace termwick {

// Starts the detached thread that runs `ssh_reader_loop` for the connection stored under `id`.
// A thread the system cannot create stops the program with "failed to spawn thread".
void ssh_table_start_reader(std::shared_ptr<SshConnectionTable> table, std::string id,
                            std::shared_ptr<ShellHandle> shell);

// Every 10 ms, emits what the connection's channel has ready as "ssh-data-<id>" (at most 65,536
// bytes), and reads nothing while too much of it is not yet written by the pages; once the entry
// is gone, the channel is at end of file or a read fails, emits "ssh-closed-<id>" with null and
// returns.
void ssh_reader_loop(std::shared_ptr<SshConnectionTable> table, std::string id,
                     std::shared_ptr<ShellHandle> shell);

}  // namespace termwick
