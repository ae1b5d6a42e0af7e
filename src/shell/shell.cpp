#include "shell/shell.h"

#include "shell/automation.h"
#include "shell/shell_state.h"
#include "shell/shell_window.h"
#include "shell/web_context.h"
#include "shell/window_commands.h"

#include <cstdio>
#include <cstdlib>

namespace termwick {
namespace {

void set_default_icon(const WindowIcon& icon) {
    if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
        return;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                 icon.width * 4, nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
}

gboolean on_loop_started(gpointer data) {
    open_configured_windows(*static_cast<ShellState*>(data));
    return G_SOURCE_REMOVE;
}

}  // namespace

ShellApplication::ShellApplication(std::unique_ptr<ShellState> state) : state_(std::move(state)) {}
ShellApplication::ShellApplication(ShellApplication&&) noexcept = default;
ShellApplication::~ShellApplication() = default;

void ShellApplication::run() {
    state_->windows.on_last_closed = [] { gtk_main_quit(); };
    g_idle_add(on_loop_started, state_.get());
    gtk_main();
    // Reader threads may still run: end the process without tearing anything down.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

ShellBuilder& ShellBuilder::add_plugin(std::unique_ptr<ShellPlugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
}

ShellBuilder& ShellBuilder::set_command_handler(CommandHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

Result<ShellApplication> ShellBuilder::build(ApplicationContext context) {
    if (!gtk_init_check(nullptr, nullptr)) {
        return Failure{"cannot open the display"};
    }
    auto state = std::make_unique<ShellState>(std::move(context));
    auto web_context = make_web_context(state->context.files);
    if (!web_context.ok()) {
        return Failure{web_context.error()};
    }
    state->web_context = web_context.value();
    state->plugins.push_back(window_commands());
    state->plugins.push_back(drop_commands());
    for (auto& plugin : plugins_) {
        state->plugins.push_back(std::move(plugin));
    }
    state->handler = std::move(handler_);
    set_default_icon(state->context.icon);
#ifdef TERMWICK_AUTOMATION
    allow_automation(*state);
#endif
    return ShellApplication(std::move(state));
}

}  // namespace termwick
