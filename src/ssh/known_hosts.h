#pragma once

#include "common/result.h"

#include <libssh2.h>

#include <cstdint>
#include <string>

namespace termwick {

// Checks the server's host key, as the handshake left it in the session, against the per-user
// known-hosts store: a stored equal key passes, a stored different one (of any key type) fails,
// and a new server's key is added to the store, all under one lock.
Status verify_host_key(LIBSSH2_SESSION* session, const std::string& host, uint16_t port);

// The store's file: "known_hosts" in the application's per-user data folder.
Result<std::string> known_hosts_path();

}  // namespace termwick
