#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace termwick {

// The native side's way to the pages: the window shell implements it.
class ShellHandle {
public:
    virtual ~ShellHandle() = default;

    // Hands a named event with its payload (JSON text) over for delivery to every page and
    // returns at once: it never waits for a page or for the thread that delivers commands.
    // Callable from any thread.
    virtual void emit(std::string_view event, std::string payload_json) = 0;

    // As emit; `delivered` runs, on any thread, once the event has been handed to the pages or
    // dropped, so that a sender can bound what waits for delivery.
    virtual void emit_then(std::string_view event, std::string payload_json, std::function<void()> delivered) {
        emit(event, std::move(payload_json));
        delivered();
    }
};

}  // namespace termwick
