// A built-in configuration that cannot be made: the start-up failure path of the program.
#include "config/build_application_context.h"

#include <stdexcept>

namespace termwick {

ApplicationContext build_application_context() { throw std::runtime_error("the context could not be made"); }

}  // namespace termwick
