#pragma once

#include <string_view>

namespace termwick {

// Whether a line of a known-hosts file is a whole host entry the library can take as it is:
// host names (plain or hashed), a key type of the library's, and that type's key complete.
// A comment, a blank line, a line with a marker (@cert-authority, @revoked), a torn line and
// anything else are not.
bool is_whole_host_entry(std::string_view line);

}  // namespace termwick
