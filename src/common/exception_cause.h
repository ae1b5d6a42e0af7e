#pragma once

#include <exception>
#include <string>

namespace termwick {

// Inside a catch block: what the exception being handled says.
inline std::string exception_cause() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of no standard type";
    }
}

}  // namespace termwick
