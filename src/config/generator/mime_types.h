#pragma once

#include <string_view>

namespace termwick {

// The MIME type a page file is served with, by its extension; module scripts need text/javascript.
std::string_view mime_type_for(std::string_view file_name);

}  // namespace termwick
