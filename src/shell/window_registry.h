#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace termwick {

class ShellWindow;

// The open windows by label; main thread only.
class WindowRegistry {
public:
    ShellWindow* find(std::string_view label) const;
    std::vector<std::string> labels() const;
    void add(std::unique_ptr<ShellWindow> window);
    // Forgets a window that is being destroyed; calls on_last_closed when none is left.
    void remove(const ShellWindow& window);
    void for_each(const std::function<void(ShellWindow&)>& visit) const;

    std::function<void()> on_last_closed;

private:
    std::map<std::string, std::unique_ptr<ShellWindow>, std::less<>> windows_;
};

}  // namespace termwick
