#pragma once

#include <string>
#include <utility>
#include <variant>

namespace termwick {

// The failure text of a step: what the outermost caller answers with.
struct Failure {
    std::string text;
};

// A value, or the failure text of the step that could not make it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.text)) {}

    bool ok() const { return state_.index() == 0; }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_); }
    Failure failure() const { return Failure{error()}; }

private:
    std::variant<T, std::string> state_;
};

// Success, or the failure text of the step that failed.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : error_(std::move(failure.text)), failed_(true) {}

    bool ok() const { return !failed_; }
    const std::string& error() const { return error_; }
    Failure failure() const { return Failure{error_}; }

private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace termwick
