#pragma once

#include <optional>
#include <string>

namespace termwick {

// The embedded files are served under this origin.
inline constexpr const char* kEmbeddedOrigin = "app://main";

// Where the application's pages come from: the embedded files, or in a development build the
// development server. Only pages of this origin are the application's own.
class PageOrigin {
public:
    explicit PageOrigin(const std::string& origin);

    // The origin followed by the page path, or nothing when the page is not a path.
    std::optional<std::string> page_uri(const std::string& page) const;
    // Whether the address is one of this origin's pages: same scheme, host and port.
    bool holds(const char* uri) const;

private:
    std::string origin_;  // scheme://host[:port]
};

}  // namespace termwick
