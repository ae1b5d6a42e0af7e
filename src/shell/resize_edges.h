#pragma once

#include "shell/webkit.h"

namespace termwick {

// Puts a few pixels' border of resize handles over the edges and corners of a frameless
// window's content, with the matching cursors; pressing one starts resizing from that edge.
// The handles go while the window is maximised or full screen.
void add_resize_edges(GtkWindow* window, GtkOverlay* content);

}  // namespace termwick
