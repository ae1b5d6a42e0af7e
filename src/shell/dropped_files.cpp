#include "shell/dropped_files.h"

#include "common/base64.h"
#include "shell/webkit.h"

#include <nlohmann/json.hpp>

namespace termwick {

Result<std::string> read_dropped_files(const std::vector<std::string>& paths) {
    auto files = nlohmann::json::array();
    for (const auto& path : paths) {
        gchar* contents = nullptr;
        gsize size = 0;
        GError* error = nullptr;
        if (!g_file_get_contents(path.c_str(), &contents, &size, &error)) {
            Failure failure{"Failed to read the dropped file " + path + ": " + error->message};
            g_error_free(error);
            return failure;
        }
        std::string data = base64_encode(std::string_view(contents, size));
        g_free(contents);
        gchar* base_name = g_path_get_basename(path.c_str());
        files.push_back({{"name", base_name}, {"data", std::move(data)}});
        g_free(base_name);
    }
    return files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace termwick
