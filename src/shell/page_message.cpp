#include "shell/page_message.h"

#include "commands/json_members.h"
#include "commands/shell_texts.h"
#include "common/base64.h"
#include "common/exception_cause.h"
#include "shell/event_emitter.h"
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
    "invalid message: expected {\"cmd\", \"args\"} as JSON, or {json, bytesKey, handle}, {room}, {open}, "
    "{append, base64}, {take}, {release} or {listen}";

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

std::optional<uint64_t> number_of(JSCValue* value) {
    if (value == nullptr || !jsc_value_is_number(value)) {
        return std::nullopt;
    }
    const double number = jsc_value_to_double(value);
    if (number < 0 || number > 9007199254740991.0 || number != static_cast<double>(static_cast<uint64_t>(number))) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(number);
}

// A message as the page posts it: a command's JSON text alone; a command whose byte argument is
// held bytes {json, bytesKey, handle}; or one step of held bytes: {room: size} for whether the
// machine can hold that many bytes, before a transfer starts; {open: size} for bytes the page
// sends, {append: handle, base64} with a piece of them, {take: handle} for the next piece of held
// bytes the page reads, {release: handle} for bytes the page lets go; or {listen: prefix} for the
// bytes events the page takes.
struct PageMessage {
    enum class Kind { invalid, command, room, open, append, take, release, listen } kind = Kind::invalid;
    GText text{nullptr, g_free};  // the command's JSON text, or the piece's base64
    GText bytes_key{nullptr, g_free};
    std::optional<uint64_t> handle;  // or the size, for open

    explicit PageMessage(JSCValue* message) {
        if (jsc_value_is_string(message)) {
            text = string_of(message);
            kind = Kind::command;
            return;
        }
        if (!jsc_value_is_object(message)) {
            return;
        }
        for (const auto& [name, step] : {std::pair{"room", Kind::room}, std::pair{"open", Kind::open},
                                         std::pair{"take", Kind::take}, std::pair{"release", Kind::release}}) {
            if ((handle = number_of(property(message, name).get()))) {
                kind = step;
                return;
            }
        }
        if ((text = string_of(property(message, "listen").get()))) {
            kind = Kind::listen;
            return;
        }
        if ((handle = number_of(property(message, "append").get()))) {
            text = string_of(property(message, "base64").get());
            kind = text ? Kind::append : Kind::invalid;
            return;
        }
        handle = number_of(property(message, "handle").get());
        text = string_of(property(message, "json").get());
        bytes_key = string_of(property(message, "bytesKey").get());
        kind = handle && text && bytes_key && *bytes_key != '\0' ? Kind::command : Kind::invalid;
    }
};

void run_shell_command(ShellCall& call, std::string_view command, const CommandInput& input) {
    auto members = split_json_object(input.arguments_json);
    if (!members.ok()) {
        call.answer->reject(refusal_text(call.command, "the arguments are not a JSON object"));
        return;
    }
    const ShellInput arguments{std::move(members.value()), input.bytes_key, input.bytes};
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

void run_page_command(ShellState& shell, ShellWindow& window, const PageCommand& command, const CommandInput& input,
                      const std::shared_ptr<PageReply>& answer) {
    // Only the application's own pages reach native code.
    if (!window.shows_embedded_page()) {
        answer->reject(refusal_text(command.name, "the page is not one of the application's pages"));
        return;
    }
    if (command.name.starts_with(kShellPrefix)) {
        ShellCall call{shell, window, command.name, answer};
        run_shell_command(call, std::string_view(command.name).substr(kShellPrefix.size()), input);
        return;
    }
    if (!shell.handler || !shell.handler(command.name, input, *answer, shell.emitter)) {
        answer->reject(command_not_found_text(command.name));
    }
}

}  // namespace

namespace {

// One step of held bytes; they travel only between the application's own pages and the shell.
void answer_bytes_step(ShellWindow& window, const PageMessage& message, JSCContext* context,
                       WebKitScriptMessageReply* reply) {
    if (!window.shows_embedded_page()) {
        webkit_script_message_reply_return_error_message(
            reply, "bytes not allowed: the page is not one of the application's pages");
        return;
    }
    auto& transfers = window.byte_transfers();
    const uint64_t handle = *message.handle;
    Result<std::string> answer = std::string("null");
    switch (message.kind) {
    case PageMessage::Kind::room:
        if (auto room = memory_for(handle, "the transfer"); !room.ok()) {
            answer = room.failure();
        }
        break;
    case PageMessage::Kind::open:
        if (auto opened = transfers.open(handle); opened.ok()) {
            answer = std::to_string(opened.value());
        } else {
            answer = opened.failure();
        }
        break;
    case PageMessage::Kind::append:
        if (auto appended = transfers.append(handle, message.text.get()); !appended.ok()) {
            answer = appended.failure();
        }
        break;
    case PageMessage::Kind::take:
        answer = transfers.next_piece(handle);
        break;
    default:
        transfers.release(handle);
        break;
    }
    if (!answer.ok()) {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
        return;
    }
    JSCValue* value = jsc_value_new_string(context, answer.value().c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

// Bytes events for the page from now on; like held bytes, only the application's own pages get them.
void answer_listen(ShellWindow& window, const PageMessage& message, JSCContext* context, WebKitScriptMessageReply* reply) {
    if (!window.shows_embedded_page()) {
        webkit_script_message_reply_return_error_message(
            reply, "events not allowed: the page is not one of the application's pages");
        return;
    }
    if (!is_valid_event_name(message.text.get())) {
        webkit_script_message_reply_return_error_message(reply, "invalid event name");
        return;
    }
    receive_bytes_events(window.view(), message.text.get());
    JSCValue* value = jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

}  // namespace

void handle_page_message(ShellState& shell, ShellWindow& window, JSCValue* message, WebKitScriptMessageReply* reply) {
    std::shared_ptr<PageReply> answer;
    try {
        const PageMessage page_message(message);
        if (page_message.kind == PageMessage::Kind::listen) {
            answer_listen(window, page_message, jsc_value_get_context(message), reply);
            return;
        }
        if (page_message.kind != PageMessage::Kind::command && page_message.kind != PageMessage::Kind::invalid) {
            answer_bytes_step(window, page_message, jsc_value_get_context(message), reply);
            return;
        }
        const auto command =
            page_message.kind == PageMessage::Kind::command ? parse_message(page_message.text.get()) : std::nullopt;
        if (!command) {
            webkit_script_message_reply_return_error_message(reply, kInvalidMessage);
            return;
        }
        answer = std::make_shared<PageReply>(jsc_value_get_context(message), reply, command->name,
                                             &window.byte_transfers());
        const std::string_view bytes_key = page_message.bytes_key ? page_message.bytes_key.get() : "";
        // The held bytes, for the command to take over: the handle is used up whatever the command does.
        auto bytes = page_message.handle ? window.byte_transfers().take(*page_message.handle)
                                         : Result<std::vector<uint8_t>>(std::vector<uint8_t>{});
        if (!bytes.ok()) {
            answer->reject(invalid_arguments_text(command->name, bytes_key, bytes.error()));
            return;
        }
        const CommandInput input{command->arguments, bytes_key, page_message.handle ? &bytes.value() : nullptr};
        run_page_command(shell, window, *command, input, answer);
    } catch (const std::bad_alloc&) {
        // Nothing may leave the handler: the page learns why, and the program goes on.
        if (answer) {
            answer->reject(out_of_memory_text(answer->command()));
        } else {
            webkit_script_message_reply_return_error_message(reply, out_of_memory_text("the command").c_str());
        }
    } catch (...) {
        // Nor may any other exception.
        const std::string text = unexpected_failure_text(answer ? answer->command() : "the command", exception_cause());
        if (answer) {
            answer->reject(text);
        } else {
            webkit_script_message_reply_return_error_message(reply, text.c_str());
        }
    }
}

}  // namespace termwick
