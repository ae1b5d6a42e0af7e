#include "config/capability.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace termwick {

bool matches_pattern(std::string_view pattern, std::string_view text) {
    const auto star = pattern.find('*');
    if (star == std::string_view::npos) {
        return pattern == text;
    }
    const auto head = pattern.substr(0, star);
    if (!text.starts_with(head)) {
        return false;
    }
    const auto rest = pattern.substr(star + 1);
    for (auto from = head.size(); from <= text.size(); ++from) {
        if (matches_pattern(rest, text.substr(from))) {
            return true;
        }
    }
    return false;
}

bool Capability::covers_window(std::string_view label) const {
    return std::ranges::any_of(window_patterns,
                               [&](const std::string& pattern) { return matches_pattern(pattern, label); });
}

bool Capability::grants(std::string_view command) const { return commands.contains(command); }

namespace {

// The address with its scheme, which compares without case, in lower case; the patterns are
// written so. Text without a scheme is left as it is.
std::string with_lower_case_scheme(std::string_view address) {
    std::string text(address);
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return text;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return std::string(address);
        }
        text[i] = static_cast<char>(std::tolower(c));
    }
    return text;
}

}  // namespace

bool Capability::link_scope_admits(std::string_view address) const {
    const std::string compared = with_lower_case_scheme(address);
    return std::ranges::any_of(link_scope,
                               [&](const std::string& pattern) { return matches_pattern(pattern, compared); });
}

}  // namespace termwick
