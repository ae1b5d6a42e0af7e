#include "shell/page_message.h"

#include "commands/json_members.h"
#include "commands/shell_texts.h"
#include "common/base64.h"
#include "shell/page_reply.h"
#include "shell/shell_call.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <new>

namespace termwick {
namespace {

constexpr std::string_view kShellPrefix = "shell:";
constexpr const char* kInvalidMessage =
    "invalid message: expected {\"cmd\", \"args\"} as JSON, alone or as {json, bytesKey, base64}";

struct PageCommand {
    std::string name;
    // The argument object's JSON text, undecoded: a JSON byte array goes to the command as it came.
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

using GText = std::unique_ptr<gchar, decltype(&g_free)>;

GText string_of(JSCValue* value) {
    return GText(value != nullptr && jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr, g_free);
}

using JsValue = std::unique_ptr<JSCValue, decltype(&g_object_unref)>;

JsValue property(JSCValue* object, const char* name) {
    return JsValue(jsc_value_object_get_property(object, name), g_object_unref);
}

// A message as the page posts it: the JSON text alone, or with one byte argument beside it as
// {json, bytesKey, base64}, the bytes decoded from base64 in one step.
class PageMessage {
public:
    explicit PageMessage(JSCValue* message) : text_(nullptr, g_free) {
        if (jsc_value_is_string(message)) {
            text_ = string_of(message);
            return;
        }
        if (!jsc_value_is_object(message)) {
            return;
        }
        text_ = string_of(property(message, "json").get());
        const GText key = string_of(property(message, "bytesKey").get());
        GText base64 = string_of(property(message, "base64").get());
        if (!key || *key == '\0' || !base64) {
            valid_ = false;
            return;
        }
        bytes_key_ = key.get();
        auto bytes = base64_decode(base64.get());
        base64.reset();
        valid_ = bytes.ok();
        if (valid_) {
            bytes_ = std::move(bytes.value());
        }
    }

    bool valid() const { return text_ && valid_; }
    std::string_view text() const { return text_.get(); }
    std::string_view bytes_key() const { return bytes_key_; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
    }

private:
    GText text_;
    std::string bytes_key_;
    std::string bytes_;
    bool valid_ = true;
};

void run_shell_command(ShellCall& call, std::string_view command, const PageMessage& message,
                       std::string_view arguments_json) {
    auto members = split_json_object(arguments_json);
    if (!members.ok()) {
        call.answer->reject(refusal_text(call.command, "the arguments are not a JSON object"));
        return;
    }
    const ShellInput arguments{std::move(members.value()), message.bytes_key(), message.bytes()};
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

void run_page_command(ShellState& shell, ShellWindow& window, const PageMessage& message, const PageCommand& command,
                      const std::shared_ptr<PageReply>& answer) {
    // Only the application's own pages reach native code.
    if (!window.shows_embedded_page()) {
        answer->reject(refusal_text(command.name, "the page is not one of the application's pages"));
        return;
    }
    if (command.name.starts_with(kShellPrefix)) {
        ShellCall call{shell, window, command.name, answer};
        run_shell_command(call, std::string_view(command.name).substr(kShellPrefix.size()), message, command.arguments);
        return;
    }
    const CommandInput input{command.arguments, message.bytes_key(), message.bytes()};
    if (!shell.handler || !shell.handler(command.name, input, *answer, shell.emitter)) {
        answer->reject(command_not_found_text(command.name));
    }
}

}  // namespace

void handle_page_message(ShellState& shell, ShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
    std::shared_ptr<PageReply> answer;
    try {
        const PageMessage page_message(message);
        const auto command = page_message.valid() ? parse_message(page_message.text()) : std::nullopt;
        if (!command) {
            webkit_script_message_reply_return_error_message(reply, kInvalidMessage);
            return;
        }
        answer = std::make_shared<PageReply>(jsc_value_get_context(message), reply, command->name);
        run_page_command(shell, window, page_message, *command, answer);
    } catch (const std::bad_alloc&) {
        // Nothing may leave the handler: the page learns why, and the program goes on.
        if (answer) {
            answer->reject(out_of_memory_text(answer->command()));
        } else {
            webkit_script_message_reply_return_error_message(reply, out_of_memory_text("the command").c_str());
        }
    }
}

}  // namespace termwick
