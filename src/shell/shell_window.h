#pragma once

#include "config/window_config.h"
#include "shell/byte_transfers.h"
#include "shell/file_chooser.h"
#include "shell/webkit.h"

#include <optional>
#include <string>
#include <vector>

namespace termwick {

struct ShellState;

// The last press of a mouse button on the page: what a window move starts from.
struct PointerPress {
    int button = 0;
    int root_x = 0;
    int root_y = 0;
    guint32 time = 0;
};

// One top-level window with its web view and its own user-content manager, so page messages
// say which window sent them.
class ShellWindow {
public:
    ShellWindow(ShellState& shell, const WindowConfig& config);
    ShellWindow(const ShellWindow&) = delete;
    ShellWindow& operator=(const ShellWindow&) = delete;
    ~ShellWindow();

    const std::string& label() const { return label_; }
    GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
    WebKitWebView* view() const { return view_; }
    // Whether the view shows one of the application's pages (the shell's page origin).
    bool shows_embedded_page() const;
    void run_script(const std::string& script);

    const std::optional<PointerPress>& last_press() const { return last_press_; }
    // The local files the user last gave the page, by a drop or in the file chooser, handed out once.
    std::vector<std::string> take_given_paths();

    void show();

    // Bytes that this window's page holds by handle.
    ByteTransfers& byte_transfers() { return byte_transfers_; }

private:
    static gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                    gpointer);
    static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                      gpointer self);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    ShellState& shell_;
    std::string label_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_manager_ = nullptr;
    std::optional<PointerPress> last_press_;
    std::vector<std::string> dragged_paths_;
    std::vector<std::string> given_paths_;
    ByteTransfers byte_transfers_;
    FileChooser file_chooser_;
    bool dropping_ = false;
};

// Creates, registers and shows a window.
ShellWindow& open_window(ShellState& shell, const WindowConfig& config);
// Opens the windows that the configuration lists, the first time only.
void open_configured_windows(ShellState& shell);

}  // namespace termwick
