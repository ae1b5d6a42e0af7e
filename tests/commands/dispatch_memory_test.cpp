// Commands that run out of memory, in a child process whose address space is limited.
#include "commands/dispatch_command.h"

#include "commands/recording_answer.h"
#include "commands/shell_texts.h"
#include "fixtures/recording_shell.h"
#include "fixtures/sanitizers.h"
#include "fixtures/sshd_server.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <pwd.h>

namespace termwick {
namespace {

using nlohmann::json;
using testing::shared_sshd;
using testing::test_account;

constexpr std::size_t kMiB = 1024 * 1024;

std::size_t address_space_bytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) {
            return std::stoul(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// Runs `body` in a child process; its exit status, or 128 and the signal that ended it.
int in_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// From here on the process may grow by this much only.
void limit_growth_to(std::size_t headroom) {
    const rlimit limit{address_space_bytes() + headroom, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
}

// 0 when the command was refused with the out-of-memory text; the answer otherwise.
int expect_out_of_memory(std::string_view name, const std::string& arguments, std::size_t headroom) {
    auto shell = std::make_shared<testing::RecordingShell>();
    testing::RecordingAnswer answer;
    limit_growth_to(headroom);
    const bool handled = dispatch_command(name, arguments, answer, shell);
    if (handled && answer.answers == 1 && answer.rejected == out_of_memory_text(name)) {
        return 0;
    }
    std::fprintf(stderr, "%.*s answered: %s\n", static_cast<int>(name.size()), name.data(),
                 answer.rejected.value_or(answer.resolved.value_or("nothing")).substr(0, 200).c_str());
    return 1;
}

json connect_arguments(const std::string& id) {
    return {{"connectionId", id},      {"host", "127.0.0.1"},
            {"port", shared_sshd().port()}, {"username", test_account().user},
            {"authType", "key"},       {"keyPath", test_account().ed25519_key}};
}

TEST(DispatchOutOfMemory, TheCommandFailsWithATextAndTheProgramGoesOn) {
    if (testing::kSanitizedBuild) {
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves";
    }
    const std::string home = getpwnam(test_account().user.c_str())->pw_dir;
    const std::string big_file = home + "/dispatch-memory-" + std::to_string(getpid());
    std::ofstream(big_file, std::ios::binary) << std::string(24 * kMiB, 'x');
    shared_sshd();

    struct Case {
        const char* name;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"an upload's byte array argument",
         [] {
             std::string data = "[";
             for (std::size_t i = 0; i < 64 * kMiB; ++i) {
                 data += "7,";
             }
             data.back() = ']';
             const std::string arguments = R"({"connectionId":"x","remotePath":"/tmp/x","data":)" + data + "}";
             return expect_out_of_memory("sftp_upload", arguments, 32 * kMiB);
         }},
        {"a download's answer",
         [&] {
             auto shell = std::make_shared<testing::RecordingShell>();
             testing::RecordingAnswer connected;
             dispatch_command("sftp_connect", connect_arguments("memory").dump(), connected, shell);
             if (!connected.resolved) {
                 return 2;
             }
             return expect_out_of_memory("sftp_download",
                                         json({{"connectionId", "memory"}, {"path", big_file}}).dump(), 64 * kMiB);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(in_child(c.run), 0) << c.name;
    }
    std::remove(big_file.c_str());
}

}  // namespace
}  // namespace termwick
