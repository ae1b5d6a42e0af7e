#pragma once

#include "shell/webkit.h"

namespace termwick {

// Leaves in the web view's own context menu only the clipboard and text-editing items: no Back,
// Forward, Stop or Reload (a reload would throw the pages away while connections go on), no
// opening or downloading of links and images. Separators left at an end or doubled go too.
// Answers whether anything is left to show.
bool keep_editing_items(WebKitContextMenu* menu);

}  // namespace termwick
