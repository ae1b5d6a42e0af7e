#pragma once

#include "config/capability.h"
#include "config/embedded_files.h"
#include "config/window_config.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace termwick {

struct PackageInfo {
    std::string display_name;
    std::string package_name;
    std::string identifier;  // reverse-domain; names the per-user data folder
    std::string description;
    std::string authors;
    std::string version;  // as written
    std::uint32_t version_major = 0;
    std::uint32_t version_minor = 0;
    std::uint32_t version_patch = 0;
};

struct SecuritySettings {
    bool content_security_policy = false;
    bool isolation_layer = false;
    bool script_interface_on_global_object = false;
};

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::span<const unsigned char> rgba;  // width * height * 4 bytes, rows from the top
};

// Everything the shell needs to start the program; fixed at build time, read-only once made.
struct ApplicationContext {
    PackageInfo package;
    std::vector<WindowConfig> windows;  // opened when the shell's loop starts
    SecuritySettings security;
    Capability capability;
    EmbeddedFiles files;
    WindowIcon icon;
    // A development build's page server on loopback ("http://127.0.0.1:5173"), which then serves
    // the pages in place of the embedded files; empty in release builds.
    std::string dev_server;
};

}  // namespace termwick
