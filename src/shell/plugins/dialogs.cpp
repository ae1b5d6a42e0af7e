#include "shell/shell_arguments.h"
#include "shell/shell_plugin.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace termwick {
namespace {

// What a dialog's response needs once the command has returned.
struct PendingDialog {
    ShellState& shell;
    std::shared_ptr<CommandAnswer> answer;
};

void forget_pending(gpointer data, GClosure*) { delete static_cast<PendingDialog*>(data); }

// Keeps the call until the dialog answers or goes away with its window.
void on_response(gpointer dialog, GCallback callback, ShellCall& call) {
    g_signal_connect_data(dialog, "response", callback, new PendingDialog{call.shell, call.answer}, forget_pending,
                          GConnectFlags{});
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
    if (path == nullptr) {
        pending->answer->resolve("null");
    } else {
        pending->shell.save_choices.add(path);
        pending->answer->resolve(nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        g_free(path);
    }
    g_object_unref(dialog);
}

// Only the last part of a proposed path is offered, in the folder the dialog opens in: a name that
// came from a server must not choose a local folder.
std::optional<std::string> offered_name(std::string_view proposed) {
    const auto slash = proposed.rfind('/');
    const auto name = slash == std::string_view::npos ? proposed : proposed.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return std::string(name);
}

// The user's download folder, or the home folder where none is set up.
const char* download_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR) ? downloads : g_get_home_dir();
}

void save(const ShellInput& arguments, ShellCall& call) {
    ShellArguments take(arguments, call);
    const auto title = take.optional_text("title");
    if (!title) {
        return;
    }
    const auto default_path = take.optional_text("defaultPath");
    if (!default_path) {
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title->value_or("Save").c_str(), call.window.gtk_window(),
                                                               GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, download_folder());
    if (*default_path) {
        if (const auto name = offered_name(**default_path)) {
            gtk_file_chooser_set_current_name(chooser, name->c_str());
        }
    }
    on_response(dialog, G_CALLBACK(on_save_response), call);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

GtkWidget* message_dialog(ShellCall& call, GtkMessageType type, GtkButtonsType buttons, const std::string& title,
                          const std::string& message) {
    GtkWidget* dialog = gtk_message_dialog_new(call.window.gtk_window(), GTK_DIALOG_DESTROY_WITH_PARENT, type, buttons,
                                               "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    return dialog;
}

struct MessageArguments {
    std::string message;
    std::string title;
};

std::optional<MessageArguments> message_arguments(const ShellInput& arguments, ShellCall& call) {
    ShellArguments take(arguments, call);
    auto message = take.text("message");
    if (!message) {
        return std::nullopt;
    }
    auto title = take.optional_text("title");
    if (!title) {
        return std::nullopt;
    }
    return MessageArguments{std::move(*message), title->value_or(call.shell.context.package.display_name)};
}

// Answered at once: the page does not wait for the box to close.
void message(const ShellInput& arguments, ShellCall& call) {
    const auto shown = message_arguments(arguments, call);
    if (!shown) {
        return;
    }
    GtkWidget* dialog = message_dialog(call, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, shown->title, shown->message);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
    call.answer->resolve("null");
}

void on_ask_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    // Escape and closing the box count as no.
    pending->answer->resolve(response == GTK_RESPONSE_YES ? "true" : "false");
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void ask(const ShellInput& arguments, ShellCall& call) {
    const auto shown = message_arguments(arguments, call);
    if (!shown) {
        return;
    }
    GtkWidget* dialog = message_dialog(call, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, shown->title, shown->message);
    // The question may be whether to throw away work: a stray Return keeps it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    on_response(dialog, G_CALLBACK(on_ask_response), call);
    gtk_widget_show(dialog);
}

void on_confirm_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<PendingDialog*>(data);
    // Escape and closing the box count as cancel.
    pending->answer->resolve(response == GTK_RESPONSE_OK ? "true" : "false");
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// OK or Cancel, for a question whose yes can throw work away: a stray Return cancels.
void confirm(const ShellInput& arguments, ShellCall& call) {
    const auto shown = message_arguments(arguments, call);
    if (!shown) {
        return;
    }
    GtkWidget* dialog = message_dialog(call, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK_CANCEL, shown->title, shown->message);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    on_response(dialog, G_CALLBACK(on_confirm_response), call);
    gtk_widget_show(dialog);
}

// "dialog.*": the native save dialog, message box, yes/no question and OK/cancel confirmation.
class Dialogs : public ShellPlugin {
public:
    std::string_view area() const override { return "dialog"; }

    bool handle(std::string_view name, const ShellInput& arguments, ShellCall& call) override {
        if (name == "save") {
            save(arguments, call);
        } else if (name == "message") {
            message(arguments, call);
        } else if (name == "ask") {
            ask(arguments, call);
        } else if (name == "confirm") {
            confirm(arguments, call);
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<ShellPlugin> dialog_plugin() { return std::make_unique<Dialogs>(); }

}  // namespace termwick
