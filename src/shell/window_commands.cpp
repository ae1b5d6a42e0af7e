#include "shell/window_commands.h"

#include "shell/automation.h"
#include "shell/dropped_files.h"
#include "shell/shell_arguments.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace termwick {
namespace {

// Logical pixels: X sizes are 16-bit, and GTK takes them as int.
constexpr double kLargestWindowSize = 32767;

bool is_valid_label(std::string_view label) {
    return !label.empty() && std::ranges::all_of(label, [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '-' || c == '/' || c == ':' || c == '_';
    });
}

void create_window(const ShellInput& arguments, ShellCall& call) {
    ShellArguments take(arguments, call);
    auto label = take.text("label");
    if (!label) {
        return;
    }
    auto url = take.text("url");
    if (!url) {
        return;
    }
    WindowConfig config;
    config.label = *label;
    config.page = *url;
    auto title = take.optional_text("title");
    if (!title) {
        return;
    }
    config.title = title->value_or("");
    struct NumberOption {
        const char* key;
        double* value;
    };
    for (const auto& [key, value] : {NumberOption{"width", &config.width}, NumberOption{"height", &config.height},
                                     NumberOption{"minWidth", &config.min_width},
                                     NumberOption{"minHeight", &config.min_height}}) {
        const auto number = take.number(key, *value, kLargestWindowSize);
        if (!number) {
            return;
        }
        *value = *number;
    }
    struct FlagOption {
        const char* key;
        bool* value;
    };
    for (const auto& [key, value] : {FlagOption{"decorations", &config.decorations},
                                     FlagOption{"center", &config.center}, FlagOption{"resizable", &config.resizable}}) {
        const auto flag = take.flag(key, *value);
        if (!flag) {
            return;
        }
        *value = *flag;
    }
    // Test builds: the engine hands a driven window's file chooser to the session, so a test
    // that answers the shell's own chooser opens a window that no session drives.
    if constexpr (kAutomationBuild) {
        const auto automation = take.flag("automation", config.automation);
        if (!automation) {
            return;
        }
        config.automation = *automation;
    }
    if (!is_valid_label(config.label)) {
        call.answer->reject("invalid window label \"" + config.label + "\": use letters, digits and - / : _");
        return;
    }
    if (call.shell.windows.find(config.label) != nullptr) {
        call.answer->reject("a window with the label \"" + config.label + "\" already exists");
        return;
    }
    if (!call.shell.pages.page_uri(config.page)) {
        call.answer->reject("the page \"" + config.page + "\" is not one of the application's pages");
        return;
    }
    open_window(call.shell, config);
    call.answer->resolve("null");
}

// Whether the button is down now, as the display tells it, not as the events seen so far do.
bool button_held(GtkWindow* window, int button) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    if (surface == nullptr || button < 1 || button > 5) {
        return false;
    }
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(surface)));
    GdkModifierType state{};
    gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &state);
    return (state & (GDK_BUTTON1_MASK << (button - 1))) != 0;
}

void start_dragging(ShellCall& call) {
    const auto& press = call.window.last_press();
    if (!press) {
        call.answer->reject("no mouse press to start dragging from");
        return;
    }
    // The page asks after its mousedown; a short click may be over by then, and a move started
    // without a held button would follow the pointer until the next click.
    if (button_held(call.window.gtk_window(), press->button)) {
        gtk_window_begin_move_drag(call.window.gtk_window(), press->button, press->root_x, press->root_y,
                                   press->time);
    }
    call.answer->resolve("null");
}

void set_focus(const ShellInput& arguments, ShellCall& call) {
    const auto label = ShellArguments(arguments, call).text("label");
    if (!label) {
        return;
    }
    ShellWindow* window = call.shell.windows.find(*label);
    if (window == nullptr) {
        call.answer->reject("no window with the label \"" + *label + "\"");
        return;
    }
    gtk_window_present_with_time(window->gtk_window(), GDK_CURRENT_TIME);
    call.answer->resolve("null");
}

class WindowCommands : public ShellPlugin {
public:
    std::string_view area() const override { return "window"; }

    bool handle(std::string_view name, const ShellInput& arguments, ShellCall& call) override {
        GtkWindow* window = call.window.gtk_window();
        if (name == "minimize") {
            gtk_window_iconify(window);
        } else if (name == "toggle_maximize") {
            gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
        } else if (name == "close") {
            // Answered first: closing destroys the page that waits for the answer.
            call.answer->resolve("null");
            gtk_window_close(window);
            return true;
        } else if (name == "start_dragging") {
            start_dragging(call);
            return true;
        } else if (name == "set_focus") {
            set_focus(arguments, call);
            return true;
        } else if (name == "list") {
            call.answer->resolve(nlohmann::json(call.shell.windows.labels()).dump());
            return true;
        } else if (name == "create") {
            create_window(arguments, call);
            return true;
        } else {
            return false;
        }
        call.answer->resolve("null");
        return true;
    }
};

class DropCommands : public ShellPlugin {
public:
    std::string_view area() const override { return "drop"; }

    bool handle(std::string_view name, const ShellInput&, ShellCall& call) override {
        if (name != "take_files") {
            return false;
        }
        call.answer->resolve(read_dropped_files(call.window.take_given_paths(), call.window.byte_transfers()));
        return true;
    }
};

}  // namespace

std::unique_ptr<ShellPlugin> window_commands() { return std::make_unique<WindowCommands>(); }
std::unique_ptr<ShellPlugin> drop_commands() { return std::make_unique<DropCommands>(); }

}  // namespace termwick
