#include "generator/mime_types.h"

#include <array>
#include <utility>

namespace termwick {

std::string_view mime_type_for(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kByExtension{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".jpg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
        {".xml", "application/xml"},
    }};
    for (const auto& [extension, type] : kByExtension) {
        if (file_name.ends_with(extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace termwick
