#include "shell/shell_arguments.h"
#include "shell/shell_plugin.h"
#include "shell/shell_state.h"

namespace termwick {
namespace {

// "opener.open_url": opens an address in the scope with the system's default handler.
class LinkOpener : public ShellPlugin {
public:
    std::string_view area() const override { return "opener"; }

    bool handle(std::string_view name, const ShellInput& arguments, ShellCall& call) override {
        if (name != "open_url") {
            return false;
        }
        const auto url = ShellArguments(arguments, call).text("url");
        if (!url) {
            return true;
        }
        if (!g_uri_is_valid(url->c_str(), G_URI_FLAGS_NONE, nullptr) ||
            !call.shell.context.capability.link_scope_admits(*url)) {
            call.answer->reject(refusal_text(call.command, "the address is outside the link scope"));
            return true;
        }
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &error)) {
            call.answer->reject(std::string("Failed to open the address: ") + error->message);
            g_error_free(error);
            return true;
        }
        call.answer->resolve("null");
        return true;
    }
};

}  // namespace

std::unique_ptr<ShellPlugin> link_opener_plugin() { return std::make_unique<LinkOpener>(); }

}  // namespace termwick
