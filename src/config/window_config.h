#pragma once

#include <string>

namespace termwick {

// A window that the shell opens at start, or that a page asks for at run time.
struct WindowConfig {
    std::string label;
    std::string page;  // path of an embedded file, with an optional query
    std::string title;
    double width = 800;  // logical pixels
    double height = 600;
    double min_width = 0;  // 0: no minimum
    double min_height = 0;
    bool center = false;
    bool decorations = true;
    bool resizable = true;
    bool automation = true;  // test builds: a WebDriver session may drive it
};

}  // namespace termwick
