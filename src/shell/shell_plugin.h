#pragma once

#include "commands/json_members.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace termwick {

struct ShellCall;

// A shell command's arguments as the page sent them: the argument object's members, undecoded,
// and the raw bytes of one byte argument that came beside the object, borrowed for the call.
struct ShellInput {
    std::vector<JsonMember> members;
    std::string_view bytes_key;
    const std::vector<uint8_t>* bytes = nullptr;
};

// A group of the shell's own commands, called by pages as "shell:<area>.<name>".
class ShellPlugin {
public:
    virtual ~ShellPlugin() = default;

    virtual std::string_view area() const = 0;
    // Runs the command and answers through the call, now or later; false when the area has no
    // command of that name.
    virtual bool handle(std::string_view name, const ShellInput& arguments, ShellCall& call) = 0;
};

// The four plug-ins that the pages use, each with its default settings.
std::unique_ptr<ShellPlugin> link_opener_plugin();
std::unique_ptr<ShellPlugin> key_value_store_plugin();
std::unique_ptr<ShellPlugin> file_system_plugin();
std::unique_ptr<ShellPlugin> dialog_plugin();

}  // namespace termwick
