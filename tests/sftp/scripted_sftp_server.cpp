#include "sftp/scripted_sftp_server.h"

#include "fixtures/sshd_server.h"

#include <fstream>

namespace termwick::testing {
namespace {

// One host key for every scripted server of the process, so a reused port never looks like a
// changed host key.
const std::string& host_key_path() {
    static const std::string path = make_temp_folder("scripted-sftp-key") + "/host_key";
    return path;
}

// Writes the script and an empty request log into the folder, then starts the server on them.
PythonServer start_in(const std::string& folder, const nlohmann::json& script) {
    const std::string script_path = folder + "/script.json";
    const std::string port_path = folder + "/port";
    std::ofstream(script_path) << script.dump();
    std::ofstream(folder + "/requests.log").flush();
    return PythonServer("fixtures/asyncssh/sftp_scripted_server.py",
                        {"--script", script_path, "--port-file", port_path, "--host-key", host_key_path(), "--log",
                         folder + "/requests.log"},
                        PortFile{port_path});
}

}  // namespace

ScriptedSftpServer::ScriptedSftpServer(const nlohmann::json& script)
    : folder_(make_temp_folder("scripted-sftp")), server_(start_in(folder_, script)) {}

std::vector<std::string> ScriptedSftpServer::requests() const {
    std::ifstream log(folder_ + "/requests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace termwick::testing
