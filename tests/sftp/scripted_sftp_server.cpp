#include "sftp/scripted_sftp_server.h"

#include "fixtures/sshd_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace termwick::testing {
namespace {

// One host key for every scripted server of the process, so a reused port never looks like a
// changed host key.
const std::string& host_key_path() {
    static const std::string path = make_temp_folder("scripted-sftp-key") + "/host_key";
    return path;
}

}  // namespace

ScriptedSftpServer::ScriptedSftpServer(const nlohmann::json& script) : folder_(make_temp_folder("scripted-sftp")) {
    const std::string script_path = folder_ + "/script.json";
    const std::string port_path = folder_ + "/port";
    std::ofstream(script_path) << script.dump();
    std::ofstream(folder_ + "/requests.log").flush();

    const std::vector<std::string> arguments = {
        "/usr/bin/python3", "-W", "ignore", TERMWICK_SFTP_SCRIPTED_SERVER, "--script", script_path,
        "--port-file", port_path, "--host-key", host_key_path(), "--log", folder_ + "/requests.log"};
    pid_ = fork();
    if (pid_ == 0) {
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }

    constexpr int kAttempts = 3000;  // 30 seconds in steps of 10 ms
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::ifstream port_file(port_path);
        int port = 0;
        if (port_file >> port) {
            port_ = static_cast<uint16_t>(port);
            return;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the scripted SFTP server ended before it listened");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("the scripted SFTP server did not start listening");
}

ScriptedSftpServer::~ScriptedSftpServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::vector<std::string> ScriptedSftpServer::requests() const {
    std::ifstream log(folder_ + "/requests.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace termwick::testing
