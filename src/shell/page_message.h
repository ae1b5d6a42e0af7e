#pragma once

#include "shell/webkit.h"

namespace termwick {

class ShellWindow;
struct ShellState;

// Takes one page message, the JSON text {"cmd": name, "args": {...}}, checks it and hands it to
// the shell command's area or to the program's command handler; the reply answers the page.
void handle_page_message(ShellState& shell, ShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply);

}  // namespace termwick
