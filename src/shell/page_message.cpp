#include "shell/page_message.h"

#include "commands/json_members.h"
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
    // The argument object's JSON text, undecoded: an upload's bytes go to the command as they came.
    std::string_view arguments;
};

std::optional<PageCommand> parse_message(std::string_view text) {
    auto members = split_json_object(text);
    if (!members.ok()) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    std::string_view arguments = "{}";
    for (const JsonMember& member : members.value()) {
        if (member.key == "cmd") {
            const auto value = nlohmann::json::parse(member.value, nullptr, false);
            name = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
        } else if (member.key == "args") {
            arguments = member.value;
        }
    }
    if (!name || arguments.front() != '{') {
        return std::nullopt;
    }
    return PageCommand{std::move(*name), arguments};
}

void run_shell_command(ShellCall& call, std::string_view command, std::string_view arguments_json) {
    const auto arguments = nlohmann::json::parse(arguments_json, nullptr, false);
    if (!arguments.is_object()) {
        call.answer->reject(refusal_text(call.command, "the arguments are not a JSON object"));
        return;
    }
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
    std::unique_ptr<gchar, decltype(&g_free)> text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr,
                                                   g_free);
    const auto command = text ? parse_message(text.get()) : std::nullopt;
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
    if (!shell.handler || !shell.handler(command->name, command->arguments, *answer, shell.emitter)) {
        answer->reject(command_not_found_text(command->name));
    }
}

}  // namespace termwick
