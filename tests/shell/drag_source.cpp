// A small window that offers files as text/uri-list and drags them, with the X test extension's
// pointer, onto a point of the screen: a native drop, as a user makes it from a file manager.
// Prints "dropped" when the target took the drop, "refused" otherwise.
// Usage: drag_source X Y FILE...
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kStepMs = 40;         // between two pointer events
constexpr int kMoveSteps = 15;      // pointer moves from the source to the target
constexpr int kHoverSteps = 40;     // motions over the target before the release, for the target's answer
constexpr guint kGiveUpMs = 15000;  // the whole drag, at most

struct Drag {
    std::vector<std::string> uris;
    int from_x = 0, from_y = 0, to_x = 0, to_y = 0;
    int step = 0;
    bool dropped = false;
    bool failed = false;
    GtkWidget* source = nullptr;
};

Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void move_pointer(int x, int y) {
    XTestFakeMotionEvent(x_display(), -1, x, y, CurrentTime);
    XFlush(x_display());
}

void press_button(bool down) {
    XTestFakeButtonEvent(x_display(), 1, down ? True : False, CurrentTime);
    XFlush(x_display());
}

// One pointer event per call: to the source, press, move to the target, hover, release.
gboolean next_step(gpointer data) {
    auto& drag = *static_cast<Drag*>(data);
    const int step = drag.step++;
    if (step == 0) {
        move_pointer(drag.from_x, drag.from_y);
    } else if (step == 1) {
        press_button(true);
    } else if (step <= 1 + kMoveSteps) {
        const double part = static_cast<double>(step - 1) / kMoveSteps;
        move_pointer(drag.from_x + static_cast<int>((drag.to_x - drag.from_x) * part),
                     drag.from_y + static_cast<int>((drag.to_y - drag.from_y) * part));
    } else if (step <= 1 + kMoveSteps + kHoverSteps) {
        move_pointer(drag.to_x + (step % 5) * 3, drag.to_y + (step % 3) * 3);
    } else {
        press_button(false);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer user) {
    auto& drag = *static_cast<Drag*>(user);
    std::vector<gchar*> uris;
    for (auto& uri : drag.uris) {
        uris.push_back(uri.data());
    }
    uris.push_back(nullptr);
    gtk_selection_data_set_uris(data, uris.data());
}

// A drag that ends with no target taking it counts as succeeded for GDK: only a drop that did
// not fail counts here.
gboolean on_drag_failed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer user) {
    static_cast<Drag*>(user)->failed = true;
    return FALSE;
}

void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer user) {
    auto& drag = *static_cast<Drag*>(user);
    drag.dropped = !drag.failed && gdk_drag_drop_succeeded(context);
    gtk_main_quit();
}

gboolean on_mapped(GtkWidget*, GdkEvent*, gpointer user) {
    auto& drag = *static_cast<Drag*>(user);
    GtkWidget* widget = drag.source;
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    drag.from_x = x + gtk_widget_get_allocated_width(widget) / 2;
    drag.from_y = y + gtk_widget_get_allocated_height(widget) / 2;
    g_timeout_add(kStepMs, next_step, &drag);
    return FALSE;
}

gboolean give_up(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || !gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "usage: drag_source X Y FILE... (on an X display)\n");
        return 2;
    }
    Drag drag;
    drag.to_x = std::atoi(argv[1]);
    drag.to_y = std::atoi(argv[2]);
    for (int i = 3; i < argc; ++i) {
        gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
        if (uri == nullptr) {
            std::fprintf(stderr, "drag_source: not an absolute path: %s\n", argv[i]);
            return 2;
        }
        drag.uris.emplace_back(uri);
        g_free(uri);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 160, 80);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* source = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(source), gtk_label_new("files"));
    gtk_container_add(GTK_CONTAINER(window), source);
    const GtkTargetEntry uri_list = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(source, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(source, "drag-data-get", G_CALLBACK(on_drag_data_get), &drag);
    g_signal_connect(source, "drag-failed", G_CALLBACK(on_drag_failed), &drag);
    g_signal_connect(source, "drag-end", G_CALLBACK(on_drag_end), &drag);
    drag.source = source;
    g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), &drag);
    gtk_widget_show_all(window);
    g_timeout_add(kGiveUpMs, give_up, nullptr);
    gtk_main();

    std::printf("%s\n", drag.dropped ? "dropped" : "refused");
    std::fflush(stdout);  // before the leak checker of a sanitizer build ends the process
    return drag.dropped ? 0 : 1;
}
