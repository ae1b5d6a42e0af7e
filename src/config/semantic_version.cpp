#include "config/semantic_version.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace termwick {

SemanticVersion parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    std::uint32_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0 && (at == end || *at++ != '.')) {
            throw std::invalid_argument("not a semantic version: " + std::string(text));
        }
        const auto [next, error] = std::from_chars(at, end, *parts[i]);
        if (error != std::errc{}) {
            throw std::invalid_argument("not a semantic version: " + std::string(text));
        }
        at = next;
    }
    if (at != end) {
        throw std::invalid_argument("not a semantic version: " + std::string(text));
    }
    return version;
}

}  // namespace termwick
