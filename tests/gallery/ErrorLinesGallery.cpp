// Prompts and sheets whose error line appears while they are on screen: the window makes room
// for it, with a message long enough to wrap.

#include "app/main/NameSheet.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "tests/gallery/Gallery.h"

#include <QLineEdit>
#include <QTimer>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// Long enough to need wrapping. It reaches the dialog as a std::string and the name sheet as the
// result of its callback.
const QString longFailure = QStringLiteral(
    "The keyring didn't answer in time. Make sure it is running and unlocked, then try again; "
    "nothing was changed.");

// The widget, with `fail` run once it is on screen.
template <class Widget>
std::unique_ptr<QWidget> failingOnScreen(std::unique_ptr<Widget> widget,
                                         std::function<void(Widget&)> fail) {
    // The raw pointer is taken before the return moves the owner away. The zero timer fires only
    // when the event loop next runs, so the caller has the widget by then, and with the widget as
    // its context the call is dropped if the widget dies first.
    Widget* shown = widget.get();
    QTimer::singleShot(0, shown, [shown, fail] { fail(*shown); });
    return widget;
}

const gallery::Registrar scenes{{
    {"authentication-dialog", "wrong-password-on-screen",
     [](SceneContext&) {
         // The std::function type is spelled out because template deduction can't work out Widget
         // from a bare lambda.
         return failingOnScreen(
             std::make_unique<AuthenticationDialog>("copy STRIPE_SECRET_KEY", "ada"),
             std::function<void(AuthenticationDialog&)>(
                 [](AuthenticationDialog& d) { d.showRefused(); }));
     }},
    {"authentication-dialog", "check-failed-on-screen",
     [](SceneContext&) {
         return failingOnScreen(
             std::make_unique<AuthenticationDialog>("reveal DATABASE_URL", "ada"),
             std::function<void(AuthenticationDialog&)>(
                 [](AuthenticationDialog& d) { d.showFailure(longFailure.toStdString()); }));
     }},
    {"new-project-sheet", "failure-on-screen",
     [](SceneContext&) {
         // The callback ignores the name it is given and returns the failure text each time, so
         // "my-app" is turned down too.
         auto sheet = std::make_unique<NameSheet>(
             QStringLiteral("New Project"), QStringLiteral("Create"), QStringLiteral("my-app"),
             [](const QString&) { return std::optional<QString>(longFailure); });
         return failingOnScreen(std::move(sheet),
                                std::function<void(NameSheet&)>([](NameSheet& s) { s.submit(); }));
     }},
}};

} // namespace
