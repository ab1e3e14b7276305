#pragma once

#include <QString>

#include <exception>
#include <string>

namespace orrindel {

// Text that came from outside (a stored name or tag, a file name, a path) as the application
// shows it: escaped as the tool's listings escape it, so that it stays on its line, can't turn
// the text around it and hides nothing it holds. Only for showing: ids, store calls, comparisons
// and copies keep the text itself. A text is escaped once, where the sentence or label that shows
// it is put together.
std::string shownText(const std::string& text);
QString shownQText(const std::string& text);
// Text whose backslashes already mean something where it is used (a .gitignore rule): each
// character shownText would escape is escaped as it escapes it, but a backslash stays one, so that
// the text shows as it is written. Where the text escapes its own backslashes, as a rule does, an
// escape can't be mistaken for what it holds.
std::string shownAsWritten(const std::string& text);

// An error's sentence as the application shows it. A refusal's is the application's own, its
// names already shown; any other error's is escaped whole, as the tool prints it: the store's and
// the system's words hold nothing the escape changes, only what they carry from outside does.
std::string shownErrorMessage(const std::exception& error);
// The same for an error caught as it was thrown; "Something went wrong." for anything that isn't
// an exception, and nothing for no error.
std::string shownErrorMessage(const std::exception_ptr& error);

} // namespace orrindel
