#pragma once

#include <string>
#include <string_view>

namespace termwick {

// The shell's texts for a page command that cannot be run; the pages show them unchanged.

inline std::string command_not_found_text(std::string_view name) {
    return "command " + std::string(name) + " not found";
}

inline std::string invalid_arguments_text(std::string_view command, std::string_view key, std::string_view reason) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// A command that failed with an exception nothing else caught; the program goes on.
inline std::string unexpected_failure_text(std::string_view command, std::string_view cause) {
    return "Unexpected failure in " + std::string(command) + ": " + std::string(cause);
}

// A command that ran out of memory; whatever it had taken is released by then.
inline std::string out_of_memory_text(std::string_view command) {
    return "Not enough memory for " + std::string(command) + ": the data is too large to hold in memory";
}

}  // namespace termwick
