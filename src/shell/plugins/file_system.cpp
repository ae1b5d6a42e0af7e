#include "shell/shell_arguments.h"
#include "shell/shell_plugin.h"
#include "shell/shell_state.h"

namespace termwick {
namespace {

// "fs.write_file": writes bytes to a local file, only one that the user chose in a save dialog.
class FileSystem : public ShellPlugin {
public:
    std::string_view area() const override { return "fs"; }

    bool handle(std::string_view name, const ShellInput& arguments, ShellCall& call) override {
        if (name != "write_file") {
            return false;
        }
        ShellArguments take(arguments, call);
        const auto path = take.text("path");
        if (!path) {
            return true;
        }
        const auto data = take.bytes("data");
        if (!data) {
            return true;
        }
        if (!call.shell.context.capability.file_system_admits_save_dialog_choices ||
            !call.shell.save_choices.contains(*path)) {
            call.answer->reject(refusal_text(call.command, "the path was not chosen in a save dialog"));
            return true;
        }
        GError* error = nullptr;
        if (!g_file_set_contents(path->c_str(), reinterpret_cast<const gchar*>(data->data()),
                                 static_cast<gssize>(data->size_bytes()), &error)) {
            call.answer->reject(std::string("Failed to write the file: ") + error->message);
            g_error_free(error);
            return true;
        }
        call.answer->resolve("null");
        return true;
    }
};

}  // namespace

std::unique_ptr<ShellPlugin> file_system_plugin() { return std::make_unique<FileSystem>(); }

}  // namespace termwick
