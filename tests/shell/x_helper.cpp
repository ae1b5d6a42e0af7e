// Acts on the X display for the shell's tests: presses a key or a chord (KEYSYM+KEYSYM+..., held
// in that order and released in reverse), as a user would; saves a picture of the screen or of a
// part of it; prints the frame that the window manager draws around the window of a title (left
// right top bottom) or counts the windows of a title; or owns the clipboard with the text read from
// standard input, printing "ready" once it does, for at most SECONDS.
// Usage: x_helper key KEYSYM[+KEYSYM...] | x_helper screenshot FILE.png [X Y WIDTH HEIGHT]
//      | x_helper frame TITLE | x_helper count TITLE | x_helper clipboard SECONDS
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int press_keys(const std::string& chord) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    std::vector<KeyCode> codes;
    for (std::size_t start = 0; start <= chord.size();) {
        const std::size_t end = std::min(chord.find('+', start), chord.size());
        const std::string name = chord.substr(start, end - start);
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
        if (code == 0) {
            std::fprintf(stderr, "x_helper: unknown key %s\n", name.c_str());
            XCloseDisplay(display);
            return 1;
        }
        codes.push_back(code);
        start = end + 1;
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int own_clipboard(int seconds) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.data(), static_cast<gint>(text.size()));
    std::printf("ready\n");
    std::fflush(stdout);
    g_timeout_add_seconds(static_cast<guint>(seconds), [](gpointer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_main();
    return 0;
}

std::vector<long> window_property(Display* display, Window window, const char* name, Atom type) {
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, type, &actual_type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
        XFree(data);
    }
    return values;
}

int print_count(const char* title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    int count = 0;
    for (const long client : window_property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        char* name = nullptr;
        if (XFetchName(display, static_cast<Window>(client), &name) != 0 && name != nullptr) {
            count += std::strcmp(name, title) == 0 ? 1 : 0;
            XFree(name);
        }
    }
    std::printf("%d\n", count);
    XCloseDisplay(display);
    return 0;
}

int print_frame(const char* title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    for (const long client : window_property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        char* name = nullptr;
        if (XFetchName(display, static_cast<Window>(client), &name) != 0 && name != nullptr) {
            const bool wanted = std::strcmp(name, title) == 0;
            XFree(name);
            const auto frame = window_property(display, static_cast<Window>(client), "_NET_FRAME_EXTENTS", XA_CARDINAL);
            if (wanted && frame.size() == 4) {
                std::printf("%ld %ld %ld %ld\n", frame[0], frame[1], frame[2], frame[3]);
                XCloseDisplay(display);
                return 0;
            }
        }
    }
    std::fprintf(stderr, "x_helper: no managed window titled %s\n", title);
    XCloseDisplay(display);
    return 1;
}

int screenshot(const char* file, char** area) {
    if (!gdk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    int x = 0;
    int y = 0;
    int width = gdk_window_get_width(root);
    int height = gdk_window_get_height(root);
    if (area != nullptr) {
        x = std::atoi(area[0]);
        y = std::atoi(area[1]);
        width = std::atoi(area[2]);
        height = std::atoi(area[3]);
    }
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(root, x, y, width, height);
    GError* error = nullptr;
    const bool saved = picture != nullptr && gdk_pixbuf_save(picture, file, "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "x_helper: cannot save %s\n", error != nullptr ? error->message : file);
    }
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "key") == 0) {
        return press_keys(argv[2]);
    }
    if ((argc == 3 || argc == 7) && std::strcmp(argv[1], "screenshot") == 0) {
        return screenshot(argv[2], argc == 7 ? argv + 3 : nullptr);
    }
    if (argc == 3 && std::strcmp(argv[1], "clipboard") == 0) {
        return own_clipboard(std::atoi(argv[2]));
    }
    if (argc == 3 && std::strcmp(argv[1], "count") == 0) {
        return print_count(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "frame") == 0) {
        return print_frame(argv[2]);
    }
    std::fprintf(stderr,
                 "usage: x_helper key KEYSYM[+KEYSYM...] | x_helper screenshot FILE.png [X Y WIDTH HEIGHT]"
                 " | x_helper frame TITLE | x_helper count TITLE | x_helper clipboard SECONDS\n");
    return 2;
}
