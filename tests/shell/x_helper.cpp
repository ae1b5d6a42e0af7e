// Acts on the X display for the shell's tests as a user would, with real input events: presses
// keys (KEYS is one keysym or several joined by "+", held together: Control_L+r), clicks or drags
// with a mouse button, or moves the pointer; and looks at the screen: saves a picture of it,
// prints the frame that the window manager draws around the window of a title (left right top
// bottom), counts the windows of a title, prints the name of the pointer's cursor, or counts the
// pop-up windows (menus) shown; or owns the clipboard with the text read from standard input,
// printing "ready" once it does, for at most SECONDS.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <X11/Xatom.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: x_helper key KEYS | click X Y [BUTTON] | drag X Y TO_X TO_Y | move X Y | cursor | popups\n"
    "     | screenshot FILE.png [X Y WIDTH HEIGHT] | frame TITLE | count TITLE | clipboard SECONDS\n";
constexpr int kDragSteps = 10;
constexpr auto kStepPause = std::chrono::milliseconds(20);  // lets the window manager follow the pointer

// A window listed a moment ago may be gone when it is read (a box that is closing): the read
// then fails and the window is not counted. Any other error ends the helper, as by default.
int skip_closed_windows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow) {
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof(text));
    std::fprintf(stderr, "x_helper: X error %s (request %d)\n", text, static_cast<int>(error->request_code));
    std::exit(1);
}

Display* open_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return nullptr;
    }
    XSetErrorHandler(skip_closed_windows);
    return display;
}

// Sends the queued events and lets them take effect before the next step.
void flush(Display* display) {
    XSync(display, False);
    std::this_thread::sleep_for(kStepPause);
}

int press_keys(const char* keys) {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    std::vector<KeyCode> codes;
    std::istringstream names(keys);
    for (std::string name; std::getline(names, name, '+');) {
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name.c_str()));
        if (code == 0) {
            std::fprintf(stderr, "x_helper: unknown key %s\n", name.c_str());
            XCloseDisplay(display);
            return 1;
        }
        codes.push_back(code);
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

void move_pointer(Display* display, int x, int y) { XTestFakeMotionEvent(display, -1, x, y, CurrentTime); }

// Press and release in one go, as the shortest click a user can make.
int click(int x, int y, unsigned button) {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    move_pointer(display, x, y);
    flush(display);
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

int drag(int x, int y, int to_x, int to_y) {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    move_pointer(display, x, y);
    flush(display);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    flush(display);
    for (int step = 1; step <= kDragSteps; ++step) {
        move_pointer(display, x + (to_x - x) * step / kDragSteps, y + (to_y - y) * step / kDragSteps);
        flush(display);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    flush(display);
    XCloseDisplay(display);
    return 0;
}

int move(int x, int y) {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    move_pointer(display, x, y);
    flush(display);
    XCloseDisplay(display);
    return 0;
}

// The name the cursor was loaded by from the cursor theme; empty for an unnamed cursor.
int print_cursor() {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    std::printf("%s\n", image != nullptr && image->name != nullptr ? image->name : "");
    if (image != nullptr) {
        XFree(image);
    }
    XCloseDisplay(display);
    return 0;
}

// Menus are mapped override-redirect windows at the top level; GTK keeps a few off the screen.
int print_popups() {
    Display* display = open_display();
    if (display == nullptr) {
        return 1;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int popups = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.override_redirect &&
                attributes.map_state == IsViewable && attributes.x + attributes.width > 0 &&
                attributes.y + attributes.height > 0 && attributes.width > 1 && attributes.height > 1) {
                ++popups;
            }
        }
        XFree(children);
    }
    std::printf("%d\n", popups);
    XCloseDisplay(display);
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
    Display* display = open_display();
    if (display == nullptr) {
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
    Display* display = open_display();
    if (display == nullptr) {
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

int number(const char* text) { return std::atoi(text); }

// The whole screen, or the area given as x, y, width and height.
int screenshot(const char* file, char** area) {
    if (!gdk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "x_helper: cannot open the display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* picture =
        area != nullptr
            ? gdk_pixbuf_get_from_window(root, number(area[0]), number(area[1]), number(area[2]), number(area[3]))
            : gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    GError* error = nullptr;
    const bool saved = picture != nullptr && gdk_pixbuf_save(picture, file, "png", &error, nullptr);
    if (!saved) {
        std::fprintf(stderr, "x_helper: cannot save %s\n", error != nullptr ? error->message : file);
    }
    return saved ? 0 : 1;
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
    g_timeout_add_seconds(
        static_cast<guint>(seconds),
        [](gpointer) {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    gtk_main();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 3 && command == "key") {
        return press_keys(argv[2]);
    }
    if ((argc == 4 || argc == 5) && command == "click") {
        return click(number(argv[2]), number(argv[3]), argc == 5 ? static_cast<unsigned>(number(argv[4])) : 1);
    }
    if (argc == 6 && command == "drag") {
        return drag(number(argv[2]), number(argv[3]), number(argv[4]), number(argv[5]));
    }
    if (argc == 4 && command == "move") {
        return move(number(argv[2]), number(argv[3]));
    }
    if (argc == 2 && command == "cursor") {
        return print_cursor();
    }
    if (argc == 2 && command == "popups") {
        return print_popups();
    }
    if ((argc == 3 || argc == 7) && command == "screenshot") {
        return screenshot(argv[2], argc == 7 ? argv + 3 : nullptr);
    }
    if (argc == 3 && command == "clipboard") {
        return own_clipboard(number(argv[2]));
    }
    if (argc == 3 && command == "count") {
        return print_count(argv[2]);
    }
    if (argc == 3 && command == "frame") {
        return print_frame(argv[2]);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
