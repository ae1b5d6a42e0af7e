#pragma once

#include "shell/command_handler.h"

namespace termwick {

// Starts the window shell with its plug-ins and the program's command handler on the built-in
// configuration, and runs its event loop; the process ends with the last window.
[[noreturn]] void run();

// run with another command handler in place of the program's (the shell's test program).
[[noreturn]] void run_with_command_handler(CommandHandler handler);

}  // namespace termwick
