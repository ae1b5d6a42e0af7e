#include "commands/json_members.h"

#include <nlohmann/json.hpp>

namespace termwick {
namespace {

constexpr std::size_t kMaxNesting = 256;  // levels; deeper values are refused

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool at_end() {
        skip_space();
        return pos_ == text_.size();
    }
    bool take(char c) {
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A string token, quotes included.
    bool string_token(std::string_view& token) {
        skip_space();
        const std::size_t start = pos_;
        if (!skip_string()) {
            return false;
        }
        token = text_.substr(start, pos_ - start);
        return true;
    }
    bool value_token(std::string_view& token) {
        skip_space();
        const std::size_t start = pos_;
        if (!skip_value()) {
            return false;
        }
        token = text_.substr(start, pos_ - start);
        return true;
    }

private:
    void skip_space() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
            ++pos_;
        }
    }
    bool skip_string() {
        if (pos_ >= text_.size() || text_[pos_] != '"') {
            return false;
        }
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] == '\\') {
                ++pos_;
            } else if (text_[pos_] == '"') {
                ++pos_;
                return true;
            }
        }
        return false;
    }
    static bool ends_scalar(char c) {
        return c == ',' || c == '}' || c == ']' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }
    bool skip_value() {
        if (pos_ >= text_.size()) {
            return false;
        }
        if (text_[pos_] == '"') {
            return skip_string();
        }
        if (text_[pos_] != '[' && text_[pos_] != '{') {
            const std::size_t start = pos_;
            while (pos_ < text_.size() && !ends_scalar(text_[pos_]) && text_[pos_] != '"' && text_[pos_] != '[' &&
                   text_[pos_] != '{') {
                ++pos_;
            }
            return pos_ > start;
        }
        std::string closers;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '"') {
                if (!skip_string()) {
                    return false;
                }
                continue;
            }
            if (c == '[' || c == '{') {
                if (closers.size() == kMaxNesting) {
                    return false;
                }
                closers.push_back(c == '[' ? ']' : '}');
            } else if (c == ']' || c == '}') {
                if (closers.empty() || closers.back() != c) {
                    return false;
                }
                closers.pop_back();
                if (closers.empty()) {
                    ++pos_;
                    return true;
                }
            }
            ++pos_;
        }
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

bool decode_key(std::string_view token, std::string& key) {
    const std::string_view inner = token.substr(1, token.size() - 2);
    bool plain = true;
    for (unsigned char c : inner) {
        plain = plain && c >= 0x20 && c < 0x80 && c != '\\';
    }
    if (plain) {
        key.assign(inner);
        return true;
    }
    // Escapes, control characters and non-ASCII go through the JSON reader.
    const auto decoded = nlohmann::json::parse(token, nullptr, false);
    if (!decoded.is_string()) {
        return false;
    }
    key = decoded.get<std::string>();
    return true;
}

}  // namespace

Result<std::vector<JsonMember>> split_json_object(std::string_view text) {
    const Failure not_an_object{"the arguments are not a JSON object"};
    // JSON has no raw NUL, and the value reader would take one for the end of its text.
    if (text.find('\0') != std::string_view::npos) {
        return not_an_object;
    }
    Scanner scanner(text);
    std::vector<JsonMember> members;
    if (!scanner.take('{')) {
        return not_an_object;
    }
    if (!scanner.take('}')) {
        do {
            std::string_view key_token;
            JsonMember member;
            if (!scanner.string_token(key_token) || !decode_key(key_token, member.key) || !scanner.take(':') ||
                !scanner.value_token(member.value)) {
                return not_an_object;
            }
            members.push_back(std::move(member));
        } while (scanner.take(','));
        if (!scanner.take('}')) {
            return not_an_object;
        }
    }
    if (!scanner.at_end()) {
        return not_an_object;
    }
    return members;
}

}  // namespace termwick
