#pragma once

#include "common/shell_handle.h"
#include "shell/webkit.h"

#include <string>

namespace termwick {

class WindowRegistry;

// Delivers named events to every embedded page; bytes events only to the pages that asked for
// them (receive_bytes_events). emit() may be called from any thread: it hands
// the event to the main loop and returns without waiting.
class EventEmitter : public ShellHandle {
public:
    explicit EventEmitter(WindowRegistry& windows) : windows_(windows) {}

    void emit(std::string_view event, std::string payload_json) override;
    void emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) override;
    // The bytes travel as base64; each page answers once its listeners have written them.
    void emit_bytes(std::string_view event, std::span<const uint8_t> bytes, std::function<void()> written) override;

private:
    WindowRegistry& windows_;
};

// From now until the view's page loads again, bytes events whose names start with the prefix go
// to the view.
void receive_bytes_events(WebKitWebView* view, std::string prefix);

// Letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

}  // namespace termwick
