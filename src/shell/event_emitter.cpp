#include "shell/event_emitter.h"

#include "common/base64.h"
#include "shell/shell_window.h"
#include "shell/webkit.h"
#include "shell/window_registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace termwick {
namespace {

// Runs `done` when the last holder lets go: the main loop's queue, then each page still to answer.
struct Release {
    std::function<void()> done;

    ~Release() {
        if (done) {
            done();
        }
    }
};

// For bytes: the page's listeners set the detail's "written" to what they still do with the
// event. The text is the same for every event, so the page compiles it once.
constexpr std::string_view kBytesScript =
    "const detail={name,bytes};window.dispatchEvent(new CustomEvent(\"termwick-shell-event\",{detail}));"
    "return detail.written";

struct PendingEvent {
    WindowRegistry& windows;
    std::string name;  // bytes events go only to the pages that asked for it
    std::string script;
    std::shared_ptr<Release> release;
    // With them, the event goes with kBytesScript, so that the page's answer comes once its
    // listeners are done with the event.
    GVariant* bytes_arguments = nullptr;

    ~PendingEvent() {
        if (bytes_arguments != nullptr) {
            g_variant_unref(bytes_arguments);
        }
    }
};

// The bytes events one web view's page has asked for, by name prefix, and the events it is still
// to answer, by number. A page that loads, or loses its web process, asks again; the events to
// answer are all let go at once then, and when the view goes, as no answer can come.
class ViewAnswers {
public:
    static ViewAnswers& of(WebKitWebView* view) {
        if (auto* answers = find(view)) {
            return *answers;
        }
        auto* answers = new ViewAnswers;
        g_object_set_data_full(G_OBJECT(view), kKey, answers, [](gpointer data) { delete static_cast<ViewAnswers*>(data); });
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
        g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), nullptr);
        g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), nullptr);
        return *answers;
    }
    static ViewAnswers* find(WebKitWebView* view) {
        return static_cast<ViewAnswers*>(g_object_get_data(G_OBJECT(view), kKey));
    }

    uint64_t wait_for(std::shared_ptr<Release> release) {
        waiting_.emplace(++last_number_, std::move(release));
        return last_number_;
    }
    void answered(uint64_t number) { waiting_.erase(number); }

    void receive(std::string prefix) {
        if (std::ranges::find(prefixes_, prefix) == prefixes_.end()) {
            prefixes_.push_back(std::move(prefix));
        }
    }
    bool receives(std::string_view name) const {
        return std::ranges::any_of(prefixes_, [&](const std::string& prefix) { return name.starts_with(prefix); });
    }

private:
    static constexpr const char* kKey = "termwick-view-answers";

    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
        if (event == WEBKIT_LOAD_COMMITTED) {
            start_again(view);
        }
    }
    static void on_process_ended(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) { start_again(view); }
    static void start_again(WebKitWebView* view) {
        if (auto* answers = find(view)) {
            answers->prefixes_.clear();
        }
        let_all_go(view);
    }
    static void on_destroy(GtkWidget* view, gpointer) { let_all_go(WEBKIT_WEB_VIEW(view)); }
    static void let_all_go(WebKitWebView* view) {
        if (auto* answers = find(view)) {
            // Released once the map is empty again.
            auto waiting = std::exchange(answers->waiting_, {});
        }
    }

    std::unordered_map<uint64_t, std::shared_ptr<Release>> waiting_;
    uint64_t last_number_ = 0;
    std::vector<std::string> prefixes_;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer number) {
    auto* view = WEBKIT_WEB_VIEW(source);
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(view, result, &error)) {
        g_object_unref(value);
    }
    g_clear_error(&error);
    if (auto* answers = ViewAnswers::find(view)) {
        answers->answered(reinterpret_cast<uintptr_t>(number));
    }
}

// Needs no escape inside a script's string literal: no quote, backslash, control character or
// non-ASCII byte (the line separators U+2028 and U+2029 among them).
bool is_plain(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; });
}

// A script string literal of the text; names and byte-array payloads are plain.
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

void send_bytes(WebKitWebView* view, GVariant* arguments, const std::shared_ptr<Release>& release) {
    const uint64_t number = ViewAnswers::of(view).wait_for(release);
    webkit_web_view_call_async_javascript_function(view, kBytesScript.data(), static_cast<gssize>(kBytesScript.size()),
                                                   arguments, nullptr, nullptr, nullptr, on_answer,
                                                   reinterpret_cast<gpointer>(static_cast<uintptr_t>(number)));
}

// Below the redraw priority, so a busy emitter never stops the windows painting.
gboolean deliver(gpointer data) {
    const auto& event = *static_cast<PendingEvent*>(data);
    event.windows.for_each([&](ShellWindow& window) {
        if (event.bytes_arguments == nullptr) {
            window.run_script(event.script);
        } else if (const auto* answers = ViewAnswers::find(window.view());
                   answers != nullptr && answers->receives(event.name) && window.shows_embedded_page()) {
            send_bytes(window.view(), event.bytes_arguments, event.release);
        }
    });
    return G_SOURCE_REMOVE;
}

// To the main loop, which delivers it and lets it go.
void hand_over(PendingEvent* pending) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE, deliver, pending, [](gpointer data) { delete static_cast<PendingEvent*>(data); });
}

}  // namespace

void receive_bytes_events(WebKitWebView* view, std::string prefix) { ViewAnswers::of(view).receive(std::move(prefix)); }

bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

void EventEmitter::emit(std::string_view event, std::string payload_json) {
    emit_then(event, std::move(payload_json), {});
}

void EventEmitter::emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) {
    auto release = std::make_shared<Release>(std::move(delivered));
    if (!is_valid_event_name(event)) {
        return;
    }
    std::string script = "window.dispatchEvent(new CustomEvent(\"termwick-shell-event\",{detail:{name:" +
                         js_string(event) + ",payload:" + js_string(payload_json) + "}}))";
    hand_over(new PendingEvent{windows_, std::string(event), std::move(script), std::move(release)});
}

void EventEmitter::emit_bytes(std::string_view event, std::span<const uint8_t> bytes, std::function<void()> written) {
    auto release = std::make_shared<Release>(std::move(written));
    if (!is_valid_event_name(event)) {
        return;
    }
    const std::string base64 = base64_encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "name", g_variant_new_string(std::string(event).c_str()));
    g_variant_dict_insert_value(&arguments, "bytes", g_variant_new_string(base64.c_str()));
    hand_over(new PendingEvent{windows_, std::string(event), {}, std::move(release),
                               g_variant_ref_sink(g_variant_dict_end(&arguments))});
}

}  // namespace termwick
