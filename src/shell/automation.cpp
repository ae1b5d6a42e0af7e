#include "shell/automation.h"

#include "shell/shell_state.h"
#include "shell/shell_window.h"

namespace termwick {
namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto& shell = *static_cast<ShellState*>(data);
    // The session may ask before the loop has opened the configured windows.
    open_configured_windows(shell);
    const auto labels = shell.windows.labels();
    if (labels.empty()) {
        return nullptr;
    }
    ShellWindow* window = shell.windows.find(shell.windows.find("main") ? "main" : labels.front());
    return window->view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& shell = *static_cast<ShellState*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell.context.package.package_name.c_str());
    webkit_application_info_set_version(info, shell.context.package.version_major, shell.context.package.version_minor,
                                        shell.context.package.version_patch);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void allow_automation(ShellState& shell) {
    webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
    g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace termwick
