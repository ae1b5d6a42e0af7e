#include "shell/dropped_files.h"

#include "shell/js_bytes.h"

namespace termwick {
namespace {

void set_property(JSCValue* object, const char* name, JSCValue* value) {
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
}

}  // namespace

JSCValue* read_dropped_files(JSCContext* context, const std::vector<std::string>& paths) {
    JSCValue* files = jsc_value_new_array(context, G_TYPE_NONE);
    guint index = 0;
    for (const auto& path : paths) {
        gchar* base_name = g_path_get_basename(path.c_str());
        gchar* shown_name = g_utf8_make_valid(base_name, -1);
        JSCValue* file = jsc_value_new_object(context, nullptr, nullptr);
        set_property(file, "name", jsc_value_new_string(context, shown_name));
        g_free(shown_name);
        g_free(base_name);
        gchar* contents = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
            set_property(file, "folder", jsc_value_new_boolean(context, TRUE));
        } else if (!g_file_get_contents(path.c_str(), &contents, &size, &error)) {
            set_property(file, "error", jsc_value_new_string(context, error->message));
            g_error_free(error);
        } else {
            set_property(file, "data", new_js_array_buffer(context, contents, size));
        }
        jsc_value_object_set_property_at_index(files, index++, file);
        g_object_unref(file);
    }
    return files;
}

}  // namespace termwick
