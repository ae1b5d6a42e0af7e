#pragma once

#include "config/embedded_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace termwick {

struct PageFile {
    std::string_view mime_type;
    std::string bytes;
};

// The embedded page files, looked up by exact path.
class EmbeddedFiles {
public:
    explicit EmbeddedFiles(std::span<const EmbeddedFile> files);

    // The decompressed file at exactly this path, or nothing.
    std::optional<PageFile> read(std::string_view path) const;

private:
    std::unordered_map<std::string_view, const EmbeddedFile*> by_path_;
};

}  // namespace termwick
