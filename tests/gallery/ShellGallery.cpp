// The application shell's own windows: the owner's authentication before a value is revealed or
// copied.

#include "app/shell/views/AuthenticationDialog.h"
#include "tests/gallery/Gallery.h"

#include <QLineEdit>

namespace {

using namespace orrindel;
using gallery::SceneContext;

// Makes the same dialog for each scene and passes it to `state`, which puts it in the condition to
// be drawn, so the scenes differ only in that callback.
std::unique_ptr<QWidget> authentication(const std::function<void(AuthenticationDialog&)>& state) {
    auto dialog = std::make_unique<AuthenticationDialog>("copy STRIPE_SECRET_KEY", "ada");
    // Called without a check, and an empty std::function would throw std::bad_function_call, so a
    // scene with nothing to change passes an empty lambda.
    state(*dialog);
    // Ownership moves into the QWidget pointer, whose virtual destructor still destroys the whole
    // dialog.
    return dialog;
}

const gallery::Registrar scenes{{
    {"authentication-dialog", "reason",
     [](SceneContext&) { return authentication([](AuthenticationDialog&) {}); }},
    {"authentication-dialog", "typed",
     [](SceneContext&) {
         // Only fills the field; the scene submits nothing.
         return authentication([](AuthenticationDialog& d) {
             d.passwordField()->setText(QStringLiteral("correct horse"));
         });
     }},
    {"authentication-dialog", "wrong-password",
     [](SceneContext&) {
         return authentication([](AuthenticationDialog& d) { d.showRefused(); });
     }},
    {"authentication-dialog", "check-failed",
     [](SceneContext&) {
         return authentication([](AuthenticationDialog& d) {
             d.showFailure("Authentication service cannot retrieve authentication info");
         });
     }},
}};

} // namespace
