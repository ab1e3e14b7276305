/*
 * Prepares outside text and errors for display, leaving the escaping itself to escapedText.
 */
#include "app/model/ShownText.h"

#include "app/model/Refusal.h"
#include "core/platform/Utf8.h"
#include "core/store/ErrorMessage.h"
#include "core/tool/EscapedText.h"

namespace orrindel {

std::string shownText(const std::string& text) {
    return escapedText(text);
}

QString shownQText(const std::string& text) {
    return QString::fromStdString(escapedText(text));
}

std::string shownAsWritten(const std::string& text) {
    std::string shown;
    for (std::size_t k = 0; k < text.size();) {
        // Steps by whole UTF-8 characters, since escaping byte by byte would split a multi-byte
        // one.
        const std::string character = text.substr(k, utf8ScalarAt(text, k).length);
        k += character.size();
        shown += character == "\\" ? character : escapedText(character);
    }
    return shown;
}

std::string shownErrorMessage(const std::exception& error) {
    // A refusal is returned as it is, because a second escape would alter the backslashes the
    // first one added.
    if (auto refusal = dynamic_cast<const Refusal*>(&error))
        return refusal->message();
    return shownText(error.what());
}

std::string shownErrorMessage(const std::exception_ptr& error) {
    try {
        // Rethrowing a null pointer is undefined, so it skips to the errorMessage call below,
        // where a thrown non-exception also ends up.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return shownErrorMessage(e);
    } catch (...) {
    }
    return errorMessage(error);
}

} // namespace orrindel
