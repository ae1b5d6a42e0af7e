#include "shell/event_emitter.h"

#include "shell/shell_window.h"
#include "shell/webkit.h"
#include "shell/window_registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace termwick {
namespace {

struct PendingEvent {
    WindowRegistry& windows;
    std::string script;
    // Runs when the event leaves the main loop's queue, delivered or not.
    std::function<void()> delivered;

    ~PendingEvent() {
        if (delivered) {
            delivered();
        }
    }
};

// Needs no escape inside a script's string literal: no quote, backslash, control character or
// non-ASCII byte (the line separators U+2028 and U+2029 among them).
bool is_plain(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; });
}

// A script string literal of the text; byte-array payloads, the hot path, are plain.
std::string js_string(std::string_view text) {
    if (is_plain(text)) {
        std::string literal;
        literal.reserve(text.size() + 2);
        literal += '"';
        literal += text;
        literal += '"';
        return literal;
    }
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Below the redraw priority, so a busy emitter never stops the windows painting.
gboolean deliver(gpointer data) {
    const auto& event = *static_cast<PendingEvent*>(data);
    event.windows.for_each([&](ShellWindow& window) { window.run_script(event.script); });
    return G_SOURCE_REMOVE;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

void EventEmitter::emit(std::string_view event, std::string payload_json) {
    emit_then(event, std::move(payload_json), {});
}

void EventEmitter::emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) {
    if (!is_valid_event_name(event)) {
        if (delivered) {
            delivered();
        }
        return;
    }
    auto pending = new PendingEvent{
        windows_,
        "window.dispatchEvent(new CustomEvent(\"termwick-shell-event\",{detail:{name:" + js_string(event) +
            ",payload:" + js_string(payload_json) + "}}))",
        std::move(delivered),
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE, deliver, pending, [](gpointer data) { delete static_cast<PendingEvent*>(data); });
}

}  // namespace termwick
