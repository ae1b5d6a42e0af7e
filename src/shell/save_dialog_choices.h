#pragma once

#include <set>
#include <string>
#include <string_view>

namespace termwick {

// The local files that the user chose in a save dialog: the only paths the file system admits.
class SaveDialogChoices {
public:
    void add(std::string path) { paths_.insert(std::move(path)); }
    bool contains(std::string_view path) const { return paths_.contains(path); }

private:
    std::set<std::string, std::less<>> paths_;
};

}  // namespace termwick
