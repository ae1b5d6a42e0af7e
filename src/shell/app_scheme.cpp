#include "shell/app_scheme.h"

#include "config/embedded_files.h"
#include "shell/page_origin.h"

#include <cstring>

namespace termwick {
namespace {

void fail(WebKitURISchemeRequest* request, const char* uri) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no embedded file for %s", uri);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto& files = *static_cast<const EmbeddedFiles*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    static const PageOrigin embedded(kEmbeddedOrigin);
    const auto file = embedded.holds(uri) ? files.read(webkit_uri_scheme_request_get_path(request)) : std::nullopt;
    if (!file) {
        fail(request, uri);
        return;
    }
    GBytes* bytes = g_bytes_new(file->bytes.data(), file->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->bytes.size()));
    webkit_uri_scheme_response_set_content_type(response, std::string(file->mime_type).c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const EmbeddedFiles& files) {
    webkit_web_context_register_uri_scheme(context, "app", serve, const_cast<EmbeddedFiles*>(&files), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
}

}  // namespace termwick
