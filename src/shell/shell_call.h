#pragma once

#include "shell/page_reply.h"

#include <memory>
#include <string>

namespace termwick {

class ShellWindow;
struct ShellState;

// One call of a shell command: the shell, the calling window and the answerer, which may be
// kept to answer later (dialogs).
struct ShellCall {
    ShellState& shell;
    ShellWindow& window;
    std::string command;  // as the page named it, "shell:" included
    std::shared_ptr<PageReply> answer;
};

// The shell's text for a call that the capability or a scope does not allow.
std::string refusal_text(std::string_view command, std::string_view reason);

}  // namespace termwick
