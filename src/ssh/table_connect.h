#pragma once

#include "common/result.h"
#include "ssh/connection_params.h"
#include "ssh/connection_table.h"

#include <string>

namespace termwick {

// Opens an authenticated session, a "session" channel with an 80 x 24 "xterm-256color"
// pseudo-terminal and a shell, switches the session to non-blocking mode and stores the
// connection under a new random id, which it answers. Starts no reader.
Result<std::string> ssh_table_connect(SshConnectionTable& table, ConnectionParams params);

}  // namespace termwick
