#pragma once

#include "fixtures/python_server.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace termwick::testing {

// The asyncssh server of tests/fixtures/asyncssh/sftp_scripted_server.py on 127.0.0.1, answering
// as the script says; started in the constructor, stopped in the destructor.
class ScriptedSftpServer {
public:
    explicit ScriptedSftpServer(const nlohmann::json& script);

    uint16_t port() const { return server_.port(); }
    int pid() const { return server_.pid(); }
    // The requests the server has handled so far, by name ("realpath", "listdir", ...).
    std::vector<std::string> requests() const;

private:
    std::string folder_;
    PythonServer server_;
};

}  // namespace termwick::testing
