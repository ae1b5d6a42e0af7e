#pragma once

#include "shell/webkit.h"

#include <string>
#include <string_view>

namespace termwick {

class ShellWindow;
struct ShellState;

// Takes one page message, the JSON text {"cmd": name, "args": {...}}, alone or with one byte
// argument beside it as raw bytes, checks it and hands it to the shell command's area or to the
// program's command handler; the reply answers the page. Lack of memory fails the command, with
// the commands' out-of-memory text, and nothing else.
void handle_page_message(ShellState& shell, ShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);

}  // namespace termwick
