#pragma once

#include <exception>
#include <string>

namespace orrindel {

// The user's sentence of an error: its description, "Something went wrong." for anything thrown
// that is not an exception, and nothing for no error.
std::string errorMessage(const std::exception_ptr& error);

} // namespace orrindel
