#include "shell/js_bytes.h"

namespace termwick {
namespace {

JSCValue* new_empty_array_buffer(JSCContext* context) {
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, 0);
    JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
    g_object_unref(array);
    return buffer;
}

}  // namespace

std::optional<std::span<const uint8_t>> js_bytes(JSCValue* value) {
    if (jsc_value_is_typed_array(value)) {
        const auto type = jsc_value_typed_array_get_type(value);
        if (type != JSC_TYPED_ARRAY_UINT8 && type != JSC_TYPED_ARRAY_UINT8_CLAMPED) {
            return std::nullopt;
        }
        gsize length = 0;
        const auto* data = static_cast<const uint8_t*>(jsc_value_typed_array_get_data(value, &length));
        return length == 0 ? std::span<const uint8_t>() : std::span<const uint8_t>(data, length);
    }
    if (jsc_value_is_array_buffer(value)) {
        gsize size = 0;
        const auto* data = static_cast<const uint8_t*>(jsc_value_array_buffer_get_data(value, &size));
        return size == 0 ? std::span<const uint8_t>() : std::span<const uint8_t>(data, size);
    }
    return std::nullopt;
}

JSCValue* new_js_array_buffer(JSCContext* context, std::vector<uint8_t> bytes) {
    if (bytes.empty()) {
        return new_empty_array_buffer(context);
    }
    auto* kept = new std::vector<uint8_t>(std::move(bytes));
    return jsc_value_new_array_buffer(context, kept->data(), kept->size(),
                                      [](gpointer data) { delete static_cast<std::vector<uint8_t>*>(data); }, kept);
}

JSCValue* new_js_array_buffer(JSCContext* context, gchar* contents, gsize size) {
    if (size == 0) {
        g_free(contents);
        return new_empty_array_buffer(context);
    }
    return jsc_value_new_array_buffer(context, contents, size, g_free, contents);
}

}  // namespace termwick
