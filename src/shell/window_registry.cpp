#include "shell/window_registry.h"

#include "shell/shell_window.h"

namespace termwick {

ShellWindow* WindowRegistry::find(std::string_view label) const {
    const auto found = windows_.find(label);
    return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<std::string> WindowRegistry::labels() const {
    std::vector<std::string> labels;
    for (const auto& [label, window] : windows_) {
        labels.push_back(label);
    }
    return labels;
}

void WindowRegistry::add(std::unique_ptr<ShellWindow> window) {
    const std::string label = window->label();
    windows_.emplace(label, std::move(window));
}

void WindowRegistry::remove(const ShellWindow& window) {
    windows_.erase(window.label());
    if (windows_.empty() && on_last_closed) {
        on_last_closed();
    }
}

void WindowRegistry::for_each(const std::function<void(ShellWindow&)>& visit) const {
    for (const auto& [label, window] : windows_) {
        visit(*window);
    }
}

}  // namespace termwick
