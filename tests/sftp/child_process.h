#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace termwick::testing {

// A program started with its input and output on pipes; killed and reaped when destroyed if it
// has not ended by then.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The first line the program writes, without its line end, or what had come of it when the
    // time was up or its output closed.
    std::string line_within(std::chrono::seconds limit);
    void close_input();
    // Whether the program ended by itself with status 0 within the limit.
    bool ends_within(std::chrono::seconds limit);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

}  // namespace termwick::testing
