#pragma once

#include "common/result.h"
#include "config/application_context.h"
#include "shell/command_handler.h"
#include "shell/shell_plugin.h"

#include <memory>
#include <vector>

namespace termwick {

struct ShellState;

// The built shell, ready to take over the calling thread.
class ShellApplication {
public:
    explicit ShellApplication(std::unique_ptr<ShellState> state);
    ShellApplication(ShellApplication&&) noexcept;
    ~ShellApplication();

    // Opens the configured windows and runs the event loop on the calling thread; the process
    // ends when the last window has closed.
    [[noreturn]] void run();

private:
    std::unique_ptr<ShellState> state_;
};

class ShellBuilder {
public:
    // Plug-ins keep the order in which they are added.
    ShellBuilder& add_plugin(std::unique_ptr<ShellPlugin> plugin);
    ShellBuilder& set_command_handler(CommandHandler handler);

    // Fails with the shell's error text when the window system or web engine cannot start.
    Result<ShellApplication> build(ApplicationContext context);

private:
    std::vector<std::unique_ptr<ShellPlugin>> plugins_;
    CommandHandler handler_;
};

}  // namespace termwick
