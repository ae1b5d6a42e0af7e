#include "shell/dropped_files.h"

#include "shell/webkit.h"

#include <nlohmann/json.hpp>

namespace termwick {
namespace {

// One dropped path: its staged bytes, or that it is a folder, or why it cannot be read.
nlohmann::json dropped_file(const std::string& path, ByteTransfers& transfers) {
    gchar* base_name = g_path_get_basename(path.c_str());
    nlohmann::json file = {{"name", base_name}};
    g_free(base_name);
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        file["folder"] = true;
        return file;
    }
    gchar* contents = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &size, &error)) {
        file["error"] = error->message;
        g_error_free(error);
        return file;
    }
    std::vector<uint8_t> bytes(contents, contents + size);
    g_free(contents);
    file["transfer"] = transfers.stage(std::move(bytes));
    file["size"] = size;
    return file;
}

}  // namespace

std::string read_dropped_files(const std::vector<std::string>& paths, ByteTransfers& transfers) {
    auto files = nlohmann::json::array();
    for (const auto& path : paths) {
        files.push_back(dropped_file(path, transfers));
    }
    return files.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace termwick
