#pragma once

#include <string>
#include <string_view>

namespace termwick {

// The native side's way to the pages: the window shell implements it.
class ShellHandle {
public:
    virtual ~ShellHandle() = default;

    // Hands a named event with its payload (JSON text) over for delivery to every page and
    // returns at once: it never waits for a page or for the thread that delivers commands.
    // Callable from any thread.
    virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace termwick
