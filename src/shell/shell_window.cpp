#include "shell/shell_window.h"

#include "shell/automation.h"
#include "shell/context_menu.h"
#include "shell/page_message.h"
#include "shell/resize_edges.h"
#include "shell/shell_state.h"
#include "shell/window_position.h"

#include <memory>
#include <utility>

namespace termwick {
namespace {

// The pages may navigate within their own origin only; about:blank serves empty frames.
bool navigation_allowed(const PageOrigin& pages, const char* uri) {
    return pages.holds(uri) || g_strcmp0(uri, "about:blank") == 0 || g_strcmp0(uri, "about:srcdoc") == 0;
}

}  // namespace

ShellWindow& open_window(ShellState& shell, const WindowConfig& config) {
    auto window = std::make_unique<ShellWindow>(shell, config);
    ShellWindow& opened = *window;
    shell.windows.add(std::move(window));
    opened.show();
    return opened;
}

void open_configured_windows(ShellState& shell) {
    if (std::exchange(shell.configured_windows_opened, true)) {
        return;
    }
    for (const auto& config : shell.context.windows) {
        open_window(shell, config);
    }
}

ShellWindow::ShellWindow(ShellState& shell, const WindowConfig& config)
    : shell_(shell),
      label_(config.label),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      file_chooser_(GTK_WINDOW(window_), [this](std::vector<std::string> paths) { given_paths_ = std::move(paths); }) {
    gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(config.width), static_cast<int>(config.height));
    if (config.min_width > 0 || config.min_height > 0) {
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(config.min_width);
        hints.min_height = static_cast<int>(config.min_height);
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    if (config.center) {
        gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    }
    gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations);
    gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable);

    content_manager_ = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, "ipc", nullptr);
    g_signal_connect(content_manager_, "script-message-with-reply-received::ipc", G_CALLBACK(on_page_message), this);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context, "user-content-manager",
                                         content_manager_, "is-controlled-by-automation",
                                         kAutomationBuild && config.automation, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The terminal pastes on Ctrl+Shift+V through the page's paste command, which WebKit
    // otherwise refuses for text copied in another application.
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), nullptr);
    g_signal_connect(view_, "run-file-chooser", G_CALLBACK(on_run_file_chooser), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    keep_window_position_current(window_);
    GtkWidget* content = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(content), GTK_WIDGET(view_));
    if (!config.decorations && config.resizable) {
        add_resize_edges(GTK_WINDOW(window_), GTK_OVERLAY(content));
    }
    gtk_container_add(GTK_CONTAINER(window_), content);

    if (const auto uri = shell.pages.page_uri(config.page)) {
        webkit_web_view_load_uri(view_, uri->c_str());
    }
}

ShellWindow::~ShellWindow() { g_object_unref(content_manager_); }

void ShellWindow::show() { gtk_widget_show_all(window_); }

bool ShellWindow::shows_embedded_page() const { return shell_.pages.holds(webkit_web_view_get_uri(view_)); }

void ShellWindow::run_script(const std::string& script) {
    if (shows_embedded_page()) {
        webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    }
}

std::vector<std::string> ShellWindow::take_given_paths() { return std::exchange(given_paths_, {}); }

gboolean ShellWindow::on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    handle_page_message(window.shell_, window, message, reply);
    return TRUE;
}

gboolean ShellWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    static_cast<ShellWindow*>(self)->last_press_ =
        PointerPress{static_cast<int>(event->button), static_cast<int>(event->x_root), static_cast<int>(event->y_root),
                     event->time};
    return FALSE;
}

gboolean ShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (!navigation_allowed(static_cast<ShellWindow*>(self)->shell_.pages,
                                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

// Nothing is shown when no item is left.
gboolean ShellWindow::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                      gpointer) {
    return keep_editing_items(menu) ? FALSE : TRUE;
}

// The chosen files stay in the shell, as dropped ones do: the page takes them by handle.
gboolean ShellWindow::on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self) {
    static_cast<ShellWindow*>(self)->file_chooser_.run(request);
    return TRUE;
}

// A new document has no handles: what the page before it held is abandoned.
void ShellWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) {
        static_cast<ShellWindow*>(self)->byte_transfers_.clear();
    }
}

// Runs before the web view's own handler, which hands the page the drop without its files.
void ShellWindow::on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                        gpointer self) {
    gchar** uris = gtk_selection_data_get_uris(data);
    if (uris == nullptr) {
        return;
    }
    auto& window = *static_cast<ShellWindow*>(self);
    window.dragged_paths_.clear();
    for (gchar** uri = uris; *uri != nullptr; ++uri) {
        if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            window.dragged_paths_.emplace_back(path);
            g_free(path);
        }
    }
    g_strfreev(uris);
    if (window.dropping_) {
        window.given_paths_ = window.dragged_paths_;
        window.dropping_ = false;
    }
}

// Only files that are actually dropped become readable, not those merely dragged across.
gboolean ShellWindow::on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    window.given_paths_ = window.dragged_paths_;
    window.dropping_ = true;  // the data may still arrive after the drop
    return FALSE;
}

gboolean ShellWindow::on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self) {
    static_cast<ShellWindow*>(self)->dropping_ = false;
    return FALSE;
}

void ShellWindow::on_destroy(GtkWidget*, gpointer self) {
    auto& window = *static_cast<ShellWindow*>(self);
    window.shell_.windows.remove(window);  // deletes the window
}

}  // namespace termwick
