#pragma once

#include "shell/webkit.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace termwick {

// The bytes of a Uint8Array or an ArrayBuffer, in place; nothing for any other value.
std::optional<std::span<const uint8_t>> js_bytes(JSCValue* value);

// An ArrayBuffer over the bytes, which it takes over without copying them.
JSCValue* new_js_array_buffer(JSCContext* context, std::vector<uint8_t> bytes);
// The same for a buffer from g_malloc, which the ArrayBuffer frees.
JSCValue* new_js_array_buffer(JSCContext* context, gchar* contents, gsize size);

}  // namespace termwick
