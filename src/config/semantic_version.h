#pragma once

#include <cstdint>
#include <string_view>

namespace termwick {

struct SemanticVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};

// "major.minor.patch" in decimal; throws std::invalid_argument on anything else.
SemanticVersion parse_semantic_version(std::string_view text);

}  // namespace termwick
