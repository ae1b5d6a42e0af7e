#pragma once

#include "fixtures/python_server.h"

#include <cstdint>
#include <string>

namespace termwick::testing {

// tests/fixtures/asyncssh/terminal_server.py in the given mode, running from the constructor (which
// waits for its port) to the destructor. Accepts any user name and password.
class AsyncsshServer {
public:
    explicit AsyncsshServer(const std::string& mode) : server_("fixtures/asyncssh/terminal_server.py", {mode}) {}

    uint16_t port() const { return server_.port(); }

private:
    PythonServer server_;
};

}  // namespace termwick::testing
