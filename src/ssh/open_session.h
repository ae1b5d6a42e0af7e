#pragma once

#include "common/result.h"
#include "ssh/connection_params.h"
#include "ssh/session.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace termwick {

// Every blocking wait of a session on its server ends after this long.
inline constexpr std::chrono::milliseconds kServerWaitLimit{30'000};

// Connects, shakes hands, checks the host key against the known-hosts store and authenticates
// with the one method given. The session is in blocking mode. Failure texts are complete
// ("Failed to connect: ...", "SSH handshake failed: ...", ...).
Result<SessionHandle> open_ssh_session(const std::string& host, uint16_t port, const std::string& username,
                                       const AuthMethod& auth);

}  // namespace termwick
