#pragma once

#include <gtk/gtk.h>

namespace termwick {

// GTK finds the widget under a drop from the position it keeps for the window, learnt from
// configure events. A window manager may place a newly mapped window without a configure event
// that names the new place, and drops onto the window then land at the wrong point, or nowhere,
// until it is moved. This keeps that position equal to the window's real one.
void keep_window_position_current(GtkWidget* window);

}  // namespace termwick
