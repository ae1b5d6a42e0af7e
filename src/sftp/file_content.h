#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

struct FileContent {
    std::string path;
    std::string content;
    bool is_binary = false;
};

// Binary when a zero byte occurs among the first 8,192 bytes.
bool looks_binary(std::string_view bytes);

// Base64 text for binary bytes, otherwise the bytes as UTF-8 with invalid sequences replaced.
FileContent make_file_content(const std::string& path, std::string_view bytes);

// The length of serialize_file_content(make_file_content(path, bytes)), found without making either.
std::size_t file_content_json_size(const std::string& path, std::string_view bytes);

// {"path":...,"content":...,"is_binary":...}; the content's text must be valid UTF-8.
std::string serialize_file_content(const FileContent& content);

}  // namespace termwick
