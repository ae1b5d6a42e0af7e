#include "shell/window_position.h"

#include <gdk/gdkx.h>

namespace termwick {

namespace {

// Tells GDK where the window really is, the way a window manager does: a synthetic
// ConfigureNotify in root coordinates.
void announce_position(GdkWindow* window, int x, int y) {
    const int scale = gdk_window_get_scale_factor(window);
    Display* display = GDK_WINDOW_XDISPLAY(window);
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = GDK_WINDOW_XID(window);
    event.xconfigure.window = GDK_WINDOW_XID(window);
    event.xconfigure.x = x * scale;
    event.xconfigure.y = y * scale;
    event.xconfigure.width = gdk_window_get_width(window) * scale;
    event.xconfigure.height = gdk_window_get_height(window) * scale;
    XSendEvent(display, GDK_WINDOW_XID(window), False, StructureNotifyMask, &event);
    XFlush(display);
}

gboolean correct_position(GtkWidget* widget, GdkEvent*, gpointer) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) {
        return FALSE;
    }
    int known_x = 0, known_y = 0, real_x = 0, real_y = 0;
    gdk_window_get_position(window, &known_x, &known_y);
    gdk_window_get_origin(window, &real_x, &real_y);  // asks the X server
    if (known_x != real_x || known_y != real_y) {
        announce_position(window, real_x, real_y);
    }
    return FALSE;
}

}  // namespace

void keep_window_position_current(GtkWidget* window) {
    g_signal_connect(window, "map-event", G_CALLBACK(correct_position), nullptr);
    g_signal_connect(window, "configure-event", G_CALLBACK(correct_position), nullptr);
}

}  // namespace termwick
