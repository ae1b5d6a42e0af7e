#include "shell/resize_edges.h"

#include <array>

namespace termwick {
namespace {

constexpr int kBorder = 5;   // pixels: the width of an edge's handle
constexpr int kCorner = 12;  // pixels: the side of a corner's handle, larger so it is easy to hit

struct Edge {
    GdkWindowEdge edge;
    const char* cursor;  // a name of the cursor theme
    GtkAlign horizontal;
    GtkAlign vertical;
};

// Corners last, so they lie above the edges they overlap.
constexpr std::array kEdges{
    Edge{GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START},
    Edge{GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END},
    Edge{GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL},
    Edge{GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL},
    Edge{GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START},
    Edge{GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START},
    Edge{GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END},
    Edge{GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END},
};

const Edge& edge_of(GtkWidget* handle) {
    return *static_cast<const Edge*>(g_object_get_data(G_OBJECT(handle), "termwick-edge"));
}

void on_realize(GtkWidget* handle, gpointer) {
    GdkWindow* surface = gtk_widget_get_window(handle);
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(surface), edge_of(handle).cursor);
    gdk_window_set_cursor(surface, cursor);
    if (cursor != nullptr) {
        g_object_unref(cursor);
    }
}

gboolean on_press(GtkWidget* handle, GdkEventButton* event, gpointer window) {
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) {
        return FALSE;
    }
    gtk_window_begin_resize_drag(GTK_WINDOW(window), edge_of(handle).edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer content) {
    const bool fills_screen =
        (event->new_window_state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) != 0;
    GList* children = gtk_container_get_children(GTK_CONTAINER(content));
    for (GList* child = children; child != nullptr; child = child->next) {
        if (g_object_get_data(G_OBJECT(child->data), "termwick-edge") != nullptr) {
            gtk_widget_set_visible(GTK_WIDGET(child->data), !fills_screen);
        }
    }
    g_list_free(children);
    return FALSE;
}

}  // namespace

void add_resize_edges(GtkWindow* window, GtkOverlay* content) {
    for (const Edge& edge : kEdges) {
        GtkWidget* handle = gtk_event_box_new();
        g_object_set_data(G_OBJECT(handle), "termwick-edge", const_cast<Edge*>(&edge));
        const bool corner = edge.horizontal != GTK_ALIGN_FILL && edge.vertical != GTK_ALIGN_FILL;
        gtk_widget_set_size_request(handle, edge.horizontal == GTK_ALIGN_FILL ? -1 : corner ? kCorner : kBorder,
                                    edge.vertical == GTK_ALIGN_FILL ? -1 : corner ? kCorner : kBorder);
        gtk_widget_set_halign(handle, edge.horizontal);
        gtk_widget_set_valign(handle, edge.vertical);
        g_signal_connect_after(handle, "realize", G_CALLBACK(on_realize), nullptr);
        g_signal_connect(handle, "button-press-event", G_CALLBACK(on_press), window);
        gtk_overlay_add_overlay(content, handle);
    }
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), content);
}

}  // namespace termwick
