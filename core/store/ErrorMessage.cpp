/*
 * Turns a caught error into text by rethrowing it, because an exception_ptr can't be looked into
 * directly.
 */
#include "core/store/ErrorMessage.h"

namespace orrindel {

std::string errorMessage(const std::exception_ptr& error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Something went wrong.";
    }
}

} // namespace orrindel
