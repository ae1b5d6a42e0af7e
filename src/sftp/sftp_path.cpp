#include "sftp/sftp_path.h"

#include "ssh/library_error.h"

namespace termwick {

std::optional<std::string> unsendable_path_error(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
        return library_error_text("Session", kInvalidDataCode, kNulInPathMessage);
    }
    return std::nullopt;
}

unsigned int path_length(std::string_view path) { return static_cast<unsigned int>(path.size()); }

}  // namespace termwick
