#include "asyncssh_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace termwick::testing {
namespace {

// Debian's interpreter: the one that has the python3-asyncssh package.
constexpr const char* kPython = "/usr/bin/python3";
// Generating a host key and binding take well under this.
constexpr auto kStartLimit = std::chrono::seconds(30);

std::string script_path() { return std::string(TERMWICK_TESTS_DIR) + "/fixtures/asyncssh/terminal_server.py"; }

}  // namespace

AsyncsshServer::AsyncsshServer(const std::string& mode) {
    int out[2];
    if (::pipe(out) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    const std::string script = script_path();
    std::vector<char*> argv = {const_cast<char*>(kPython), const_cast<char*>("-W"), const_cast<char*>("ignore"),
                               const_cast<char*>(script.c_str()), const_cast<char*>(mode.c_str()), nullptr};
    const int spawned = posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + script);
    }

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{out[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char chunk[64];
        const ssize_t n = ::read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        line.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (line.find('\n') == std::string::npos) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error(script + " did not report its port");
    }
    port_ = static_cast<uint16_t>(std::stoi(line));
}

AsyncsshServer::~AsyncsshServer() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace termwick::testing
