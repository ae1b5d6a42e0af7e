#include "config/capability.h"

#include <algorithm>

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

bool Capability::link_scope_admits(std::string_view address) const {
    return std::ranges::any_of(link_scope,
                               [&](const std::string& pattern) { return matches_pattern(pattern, address); });
}

}  // namespace termwick
