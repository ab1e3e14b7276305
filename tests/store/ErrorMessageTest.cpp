/*
 * Checks the text shown for a captured exception: a StoreError gives its own message and a
 * standard exception its what() text. A thrown value that is no exception, such as the int 42,
 * gets a fixed sentence, and a null pointer gives an empty string.
 */
#include "core/store/ErrorMessage.h"

#include "core/store/StoreError.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orrindel;

namespace {

TEST(ErrorMessage, AnErrorsDescriptionOrTheProductsWordsForAnythingElse) {
    const std::pair<std::exception_ptr, std::string> cases[] = {
        {std::make_exception_ptr(StoreError::unavailable("locked")),
         StoreError::unavailable("locked").message()},
        {std::make_exception_ptr(std::runtime_error("git isn't installed.")),
         "git isn't installed."},
        {std::make_exception_ptr(42), "Something went wrong."},
        {std::exception_ptr(), ""},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(errorMessage(error), text) << text;
}

} // namespace
