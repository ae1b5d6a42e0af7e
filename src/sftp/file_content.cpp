#include "sftp/file_content.h"

#include "common/base64.h"
#include "common/utf8.h"

#include <nlohmann/json.hpp>

namespace termwick {

constexpr std::size_t kBinaryTestLength = 8192;

bool looks_binary(std::string_view bytes) {
    return bytes.substr(0, kBinaryTestLength).find('\0') != std::string_view::npos;
}

FileContent make_file_content(const std::string& path, std::string_view bytes) {
    const bool binary = looks_binary(bytes);
    return FileContent{path, binary ? base64_encode(bytes) : repair_utf8(bytes), binary};
}

std::string serialize_file_content(const FileContent& content) {
    nlohmann::ordered_json json;
    json["path"] = content.path;
    json["content"] = content.content;
    json["is_binary"] = content.is_binary;
    return json.dump();
}

}  // namespace termwick
