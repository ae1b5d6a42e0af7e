#include "shell/shell_plugin.h"

namespace termwick {
namespace {

// "store.*": registered so the area is the store's, but it offers the pages no command; the
// capability grants none either.
class KeyValueStore : public ShellPlugin {
public:
    std::string_view area() const override { return "store"; }
    bool handle(std::string_view, const ShellInput&, ShellCall&) override { return false; }
};

}  // namespace

std::unique_ptr<ShellPlugin> key_value_store_plugin() { return std::make_unique<KeyValueStore>(); }

}  // namespace termwick
