#include "shell/web_context.h"

#include "config/identity.h"
#include "platform/data_folder.h"
#include "shell/app_scheme.h"

namespace termwick {

Result<WebKitWebContext*> make_web_context(const EmbeddedFiles& files) {
    const auto data_folder = app_data_folder();
    if (!data_folder) {
        return Failure{"no per-user data folder: the home folder is unknown"};
    }
    const std::string cache_folder = std::string(g_get_user_cache_dir()) + "/" + std::string(kAppIdentifier);
    // The engine would make missing folders with the process's umask; saved servers live there.
    for (const std::string& folder : {*data_folder, cache_folder}) {
        if (Status made = make_private_folder(folder); !made.ok()) {
            return Failure{made.error()};
        }
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_folder->c_str(), "base-cache-directory", cache_folder.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context, files);
    return context;
}

}  // namespace termwick
