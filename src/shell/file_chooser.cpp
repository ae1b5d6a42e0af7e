#include "shell/file_chooser.h"

#include <utility>

namespace termwick {

FileChooser::FileChooser(GtkWindow* parent, Chosen on_chosen) : parent_(parent), on_chosen_(std::move(on_chosen)) {}

FileChooser::~FileChooser() { close(); }

void FileChooser::run(WebKitFileChooserRequest* request) {
    g_object_ref(request);
    if (dialog_ != nullptr) {
        g_object_unref(request_);  // the engine has given up on it; letting it go cancels it
        request_ = request;
        return;
    }
    request_ = request;
    const bool several = webkit_file_chooser_request_get_select_multiple(request) != FALSE;
    dialog_ = gtk_file_chooser_native_new(several ? "Choose Files" : "Choose a File", parent_,
                                          GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog_), several ? TRUE : FALSE);
    g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog_));
}

void FileChooser::on_response(GtkNativeDialog*, gint response, gpointer self) {
    auto& chooser = *static_cast<FileChooser*>(self);
    std::vector<std::string> paths;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser.dialog_));
        for (GSList* name = names; name != nullptr; name = name->next) {
            paths.emplace_back(static_cast<const char*>(name->data));
        }
        g_slist_free_full(names, g_free);
    }
    chooser.on_chosen_(std::move(paths));  // kept before the page hears of them
    webkit_file_chooser_request_cancel(chooser.request_);
    chooser.close();
}

void FileChooser::close() {
    if (dialog_ != nullptr) {
        g_signal_handlers_disconnect_by_data(dialog_, this);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog_));
        g_object_unref(dialog_);
        dialog_ = nullptr;
    }
    if (request_ != nullptr) {
        g_object_unref(request_);  // an unanswered request is cancelled when it goes
        request_ = nullptr;
    }
}

}  // namespace termwick
