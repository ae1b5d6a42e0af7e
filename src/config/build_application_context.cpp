#include "config/build_application_context.h"

#include "config/identity.h"
#include "config/semantic_version.h"

namespace termwick {
namespace {

PackageInfo package_info() {
    const auto version = parse_semantic_version(kAppVersion);
    return PackageInfo{
        .display_name = std::string(kAppDisplayName),
        .package_name = "termwick",
        .identifier = std::string(kAppIdentifier),
        .description = "SSH Terminal Client",
        .authors = "you",
        .version = std::string(kAppVersion),
        .version_major = version.major,
        .version_minor = version.minor,
        .version_patch = version.patch,
    };
}

WindowConfig main_window() {
    return WindowConfig{
        .label = "main",
        .page = "/index.html",
        .title = std::string(kAppDisplayName),
        .width = 1400,
        .height = 900,
        .min_width = 900,
        .min_height = 600,
        .center = true,
        .decorations = false,
        .resizable = true,
    };
}

Capability page_capability() {
    return Capability{
        .window_patterns = {"main", "file-explorer-*"},
        .commands = {"window.minimize", "window.toggle_maximize", "window.close", "window.start_dragging",
                     "window.set_focus", "window.list", "window.create", "dialog.save", "dialog.message",
                     "dialog.ask", "dialog.confirm", "fs.write_file", "drop.take_files", "opener.open_url"},
        .link_scope = {"mailto:*", "tel:*", "http://*", "https://*"},
        .file_system_admits_save_dialog_choices = true,
    };
}

constexpr int kIconSide = 256;  // pixels

#ifdef TERMWICK_DEV_SERVER
constexpr const char* kDevServer = TERMWICK_DEV_SERVER;
#else
constexpr const char* kDevServer = "";
#endif

}  // namespace

ApplicationContext build_application_context() {
    return ApplicationContext{
        .package = package_info(),
        .windows = {main_window()},
        .security = SecuritySettings{},
        .capability = page_capability(),
        .files = EmbeddedFiles(embedded_page_files()),
        .icon = WindowIcon{kIconSide, kIconSide, embedded_window_icon_rgba()},
        .dev_server = kDevServer,
    };
}

}  // namespace termwick
