#pragma once

#include "common/result.h"
#include "platform/unique_socket.h"

#include <chrono>
#include <string_view>

namespace termwick {

// Connects to "host:port" (or "[v6]:port"): a numeric socket address as it stands, otherwise the
// host resolved and each address tried in turn, each for at most `limit_per_address` (then with
// the system error text of ETIMEDOUT). The socket comes back in blocking mode. The failure text is
// the cause alone, of the last address tried: the system error text, the resolver's text, or
// "could not resolve to any addresses".
Result<UniqueSocket> connect_tcp(std::string_view address_text, std::chrono::milliseconds limit_per_address);

// Sets the receive, then the send time-out; the failure text is the system error text.
Status set_socket_timeouts(int fd, std::chrono::milliseconds timeout);

}  // namespace termwick
