#include "shell/page_origin.h"

#include <glib.h>

namespace termwick {
namespace {

// scheme://host[:port] of an address; empty when it is no address or has no host.
std::string origin_of(const char* uri) {
    GUri* parsed = uri != nullptr ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (parsed == nullptr) {
        return {};
    }
    std::string origin;
    if (const char* host = g_uri_get_host(parsed); host != nullptr && *host != '\0') {
        // Appended piece by piece: GCC 12 at -O3 warns falsely about joining temporaries here.
        origin = g_uri_get_scheme(parsed);
        origin += "://";
        origin += host;
        if (const int port = g_uri_get_port(parsed); port != -1) {
            origin += ':';
            origin += std::to_string(port);
        }
    }
    g_uri_unref(parsed);
    return origin;
}

}  // namespace

PageOrigin::PageOrigin(const std::string& origin) : origin_(origin_of(origin.c_str())) {}

std::optional<std::string> PageOrigin::page_uri(const std::string& page) const {
    if (!page.starts_with('/') || page.starts_with("//")) {
        return std::nullopt;
    }
    std::string uri = origin_ + page;
    if (!holds(uri.c_str())) {
        return std::nullopt;
    }
    return uri;
}

bool PageOrigin::holds(const char* uri) const { return !origin_.empty() && origin_of(uri) == origin_; }

}  // namespace termwick
