#pragma once

#include "common/shell_handle.h"

namespace termwick {

class WindowRegistry;

// Delivers named events to every embedded page. emit() may be called from any thread: it hands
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

// Letters, digits and "-", "/", ":", "_".
bool is_valid_event_name(std::string_view name);

}  // namespace termwick
