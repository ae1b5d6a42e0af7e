#pragma once

#include <cstdint>
#include <string>

namespace termwick::testing {

// tests/fixtures/asyncssh/terminal_server.py in the given mode, run by Debian's python3 with
// its asyncssh package; started in the constructor (which waits for its port) and killed in
// the destructor. Accepts any user name and password.
class AsyncsshServer {
public:
    explicit AsyncsshServer(const std::string& mode);
    AsyncsshServer(const AsyncsshServer&) = delete;
    AsyncsshServer& operator=(const AsyncsshServer&) = delete;
    ~AsyncsshServer();

    uint16_t port() const { return port_; }

private:
    int pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace termwick::testing
