#include "shell/page_message.h"

#include "commands/shell_texts.h"
#include "shell/page_reply.h"
#include "shell/shell_call.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace termwick {
namespace {

constexpr std::string_view kShellPrefix = "shell:";

struct PageCommand {
    std::string name;
    nlohmann::json arguments;
};

std::optional<PageCommand> parse_message(const std::string& text) {
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        return std::nullopt;
    }
    auto arguments = message.value("args", nlohmann::json::object());
    if (!arguments.is_object()) {
        return std::nullopt;
    }
    return PageCommand{message["cmd"].get<std::string>(), std::move(arguments)};
}

void run_shell_command(ShellCall& call, std::string_view command, const nlohmann::json& arguments) {
    const auto& capability = call.shell.context.capability;
    if (!capability.covers_window(call.window.label())) {
        call.answer->reject(refusal_text(call.command, "the window \"" + call.window.label() + "\" has no capability"));
        return;
    }
    if (!capability.grants(command)) {
        call.answer->reject(refusal_text(call.command, "not granted by the capability"));
        return;
    }
    const auto dot = command.find('.');
    const auto area = command.substr(0, dot);
    const auto name = dot == std::string_view::npos ? std::string_view{} : command.substr(dot + 1);
    for (const auto& plugin : call.shell.plugins) {
        if (plugin->area() == area && plugin->handle(name, arguments, call)) {
            return;
        }
    }
    call.answer->reject(command_not_found_text(call.command));
}

}  // namespace

void handle_page_message(ShellState& shell, ShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
    gchar* text = jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr;
    const auto command = text != nullptr ? parse_message(text) : std::nullopt;
    g_free(text);
    if (!command) {
        webkit_script_message_reply_return_error_message(reply, "invalid message: expected {\"cmd\", \"args\"} as JSON");
        return;
    }
    auto answer = std::make_shared<PageReply>(jsc_value_get_context(message), reply, command->name);
    // Only the application's own pages reach native code.
    if (!window.shows_embedded_page()) {
        answer->reject(refusal_text(command->name, "the page is not one of the application's pages"));
        return;
    }
    if (command->name.starts_with(kShellPrefix)) {
        ShellCall call{shell, window, command->name, answer};
        run_shell_command(call, std::string_view(command->name).substr(kShellPrefix.size()), command->arguments);
        return;
    }
    if (!shell.handler || !shell.handler(command->name, command->arguments.dump(), *answer, shell.emitter)) {
        answer->reject(command_not_found_text(command->name));
    }
}

}  // namespace termwick
