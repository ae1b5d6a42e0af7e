#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace termwick {

// One page file built into the program, brotli-compressed.
struct EmbeddedFile {
    std::string_view path;  // exact request path, from "/"
    std::string_view mime_type;
    std::span<const unsigned char> compressed;
    std::size_t size;  // bytes once decompressed
};

// Written at build time from the pages' folder and the icon.
std::span<const EmbeddedFile> embedded_page_files();
// The default window icon: 256 x 256 pixels of 8-bit RGBA, rows from the top.
std::span<const unsigned char> embedded_window_icon_rgba();

}  // namespace termwick
