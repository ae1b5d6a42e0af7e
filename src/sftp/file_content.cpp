#include "sftp/file_content.h"

#include "common/base64.h"
#include "common/utf8.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace termwick {
namespace {

constexpr std::size_t kBinaryTestLength = 8192;

constexpr std::string_view kBeforePath = R"({"path":)";
constexpr std::string_view kBeforeContent = R"(,"content":")";
constexpr std::string_view kBeforeFlag = R"(","is_binary":)";

// The characters a byte of text takes in a JSON string beyond its own, written as the JSON
// library writes them: two-character escapes for the quote, the backslash and five control
// characters, "\u00XX" for the other control characters.
constexpr std::array<uint8_t, 256> kEscapeExtra = [] {
    std::array<uint8_t, 256> extra{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        extra[c] = 5;
    }
    for (const char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) {
        extra[static_cast<uint8_t>(c)] = 1;
    }
    return extra;
}();

void append_escape(std::string& out, char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: {
            constexpr std::string_view digits = "0123456789abcdef";
            const auto byte = static_cast<uint8_t>(c);
            out += "\\u00";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
}

// The text between the quotes of a JSON string; the text is valid UTF-8.
void append_json_text(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kEscapeExtra[static_cast<uint8_t>(text[i])] != 0) {
            out.append(text.substr(plain, i - plain));
            append_escape(out, text[i]);
            plain = i + 1;
        }
    }
    out.append(text.substr(plain));
}

std::size_t escape_extra(std::string_view bytes) {
    std::size_t extra = 0;
    for (const char c : bytes) {
        extra += kEscapeExtra[static_cast<uint8_t>(c)];
    }
    return extra;
}

std::string path_json(const std::string& path) {
    return nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view flag_json(bool is_binary) { return is_binary ? "true}" : "false}"; }

std::size_t answer_size(std::size_t path_size, std::size_t content_size, bool is_binary) {
    return kBeforePath.size() + path_size + kBeforeContent.size() + content_size + kBeforeFlag.size() +
           flag_json(is_binary).size();
}

}  // namespace

bool looks_binary(std::string_view bytes) {
    return bytes.substr(0, kBinaryTestLength).find('\0') != std::string_view::npos;
}

FileContent make_file_content(const std::string& path, std::string_view bytes) {
    const bool binary = looks_binary(bytes);
    return FileContent{path, binary ? base64_encode(bytes) : repair_utf8(bytes), binary};
}

std::size_t file_content_json_size(const std::string& path, std::string_view bytes) {
    const bool binary = looks_binary(bytes);
    // Only ASCII bytes are escaped, and repairing leaves them as they are.
    const std::size_t content =
        binary ? base64_encoded_size(bytes.size()) : repaired_utf8_size(bytes) + escape_extra(bytes);
    return answer_size(path_json(path).size(), content, binary);
}

std::string serialize_file_content(const FileContent& content) {
    const std::string path = path_json(content.path);
    std::string out;
    out.reserve(answer_size(path.size(), content.content.size() + escape_extra(content.content), content.is_binary));
    out += kBeforePath;
    out += path;
    out += kBeforeContent;
    append_json_text(out, content.content);
    out += kBeforeFlag;
    out += flag_json(content.is_binary);
    return out;
}

}  // namespace termwick
