#pragma once

#include "common/byte_array_json.h"

#include <cstdint>
#include <functional>
#include <span>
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

    // Hands over output that a page writes somewhere as it comes (terminal output), as bytes;
    // pages get the same bytes as from a JSON array of numbers. `written` runs, on any thread,
    // once each page it went to has written it or taken it without writing, or has gone. This
    // one, for shells that carry only JSON, sends the array and counts it written when delivered.
    virtual void emit_bytes(std::string_view event, std::span<const uint8_t> bytes, std::function<void()> written) {
        std::string payload;
        append_byte_array_json(payload, bytes.data(), bytes.size());
        emit_then(event, std::move(payload), std::move(written));
    }
};

}  // namespace termwick
