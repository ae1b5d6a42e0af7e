#pragma once

#include "commands/command_answer.h"

#include <optional>
#include <string>

namespace termwick::testing {

// Keeps the one answer a command gave.
class RecordingAnswer : public CommandAnswer {
public:
    void resolve(std::string json) override {
        ++answers;
        resolved = std::move(json);
    }
    void reject(std::string text) override {
        ++answers;
        rejected = std::move(text);
    }

    int answers = 0;
    std::optional<std::string> resolved;
    std::optional<std::string> rejected;
};

}  // namespace termwick::testing
