#include "shell/dropped_files.h"

#include "shell/webkit.h"

#include <nlohmann/json.hpp>

namespace termwick {

Result<std::string> read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers) {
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
        std::vector<uint8_t> bytes(contents, contents + size);
        g_free(contents);
        const uint64_t transfer = transfers.stage(std::move(bytes));
        gchar* base_name = g_path_get_basename(path.c_str());
        files.push_back({{"name", base_name}, {"transfer", transfer}, {"size", size}});
        g_free(base_name);
    }
    return files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace termwick
