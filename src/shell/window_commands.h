#pragma once

#include "shell/shell_plugin.h"

#include <memory>

namespace termwick {

// "window.*": actions on the calling window, listing, focusing and creating windows.
std::unique_ptr<ShellPlugin> window_commands();
// "drop.*": the names and bytes of the files last dropped onto the calling window.
std::unique_ptr<ShellPlugin> drop_commands();

}  // namespace termwick
