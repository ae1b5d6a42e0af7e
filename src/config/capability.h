#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

// Which of the shell's own commands the embedded pages may call, in which windows, and the
// scopes of the commands that reach outside the program.
struct Capability {
    std::vector<std::string> window_patterns;  // "*" stands for any run of characters
    std::set<std::string, std::less<>> commands;  // "area.name", without the "shell:" prefix
    std::vector<std::string> link_scope;  // addresses the link opener may open
    // The file system admits only files that the user chose in a save dialog.
    bool file_system_admits_save_dialog_choices = false;

    bool covers_window(std::string_view label) const;
    bool grants(std::string_view command) const;
    // The scheme compares without case.
    bool link_scope_admits(std::string_view address) const;
};

// Whether text matches pattern, where each "*" in pattern stands for any run of characters.
bool matches_pattern(std::string_view pattern, std::string_view text);

}  // namespace termwick
