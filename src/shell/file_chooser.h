#pragma once

#include "shell/webkit.h"

#include <functional>
#include <string>
#include <vector>

namespace termwick {

// Answers the web view's requests for a file chooser with the system's own dialog, run by the
// shell. The chosen paths, none when the user cancels, go to `on_chosen`, which keeps them for the
// page; the engine is told that nothing was chosen, so no path reaches it (it would try to read
// a named pipe, and hang), and the input's cancel event tells the page that the dialog has closed.
class FileChooser {
public:
    using Chosen = std::function<void(std::vector<std::string>)>;

    FileChooser(GtkWindow* parent, Chosen on_chosen);
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;
    // A dialog still open closes, and its request is cancelled.
    ~FileChooser();

    // Shows the dialog for the request; while one is open, its answer goes to the newest request.
    void run(WebKitFileChooserRequest* request);

private:
    static void on_response(GtkNativeDialog* dialog, gint response, gpointer self);
    void close();

    GtkWindow* parent_;
    Chosen on_chosen_;
    GtkFileChooserNative* dialog_ = nullptr;
    WebKitFileChooserRequest* request_ = nullptr;
};

}  // namespace termwick
