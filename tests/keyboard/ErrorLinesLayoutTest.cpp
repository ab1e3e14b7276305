/*
 * Runs a table of dialogs through one layout test: each is shown, made to fail, and then measured
 * with its error text visible. A table entry supplies the functions that build the dialog, provoke
 * the error and read it back, so the parameterized test body hardly needs to know which dialog it
 * holds. The fixture owns the open dialog and walks its child widgets for any that got too little
 * space. The order matters: the height is read once the window is exposed and before the failure,
 * and the layout is judged only after the error text has arrived.
 */
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/ChangePasswordSheet.h"
#include "app/backups/views/ConfirmPasswordSheet.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/backups/views/VerifySheet.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/main/NameSheet.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "core/store/StoreError.h"
#include "tests/app/backups/BackupModelFixture.h"
#include "tests/keyboard/Keys.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace orrindel::testing {
namespace {

// A sheet or prompt with an error line, and how to make that line appear.
struct ErrorLineCase {
    const char* what;
    // Returns a dialog the caller must own; the test puts it straight into the fixture's
    // unique_ptr.
    std::function<QDialog*(BackupModelFixture&)> open;
    // Casts without a check to the type that open returned, so the functions of one entry must be
    // changed together.
    std::function<void(QDialog*)> fail;
    // The error line's text once it shows.
    std::function<QString(QDialog*)> error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorLineCase.
void PrintTo(const ErrorLineCase& c, std::ostream* out) {
    *out << c.what;
}

void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

// A failed assertion here leaves only this helper, not the calling lambda; the test then also
// stops at its wait for the error text, which never comes.
void confirm(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

// Long enough to take several lines in any of these sheets.
const QString longFailure = QStringLiteral(
    "The keyring didn't answer in time. Make sure it is running and unlocked, then try again; "
    "nothing was changed.");

// The callback answers every name with the long failure, so submit() fails whatever the field
// holds.
NameSheet* nameSheet(const char* title, const char* action) {
    return new NameSheet(QString::fromLatin1(title), QString::fromLatin1(action), "my-app",
                         [](const QString&) { return std::optional<QString>(longFailure); });
}

const ErrorLineCase cases[] = {
    {"the password prompt, refused",
     [](BackupModelFixture&) { return new AuthenticationDialog("copy API_KEY", "ada"); },
     [](QDialog* d) { static_cast<AuthenticationDialog*>(d)->showRefused(); },
     [](QDialog* d) { return static_cast<AuthenticationDialog*>(d)->problem(); }},
    {"the password prompt, unable to check",
     [](BackupModelFixture&) { return new AuthenticationDialog("reveal TOKEN", "ada"); },
     [](QDialog* d) {
         static_cast<AuthenticationDialog*>(d)->showFailure(longFailure.toStdString());
     },
     [](QDialog* d) { return static_cast<AuthenticationDialog*>(d)->problem(); }},
    {"New Project", [](BackupModelFixture&) { return nameSheet("New Project", "Create"); },
     [](QDialog* d) { static_cast<NameSheet*>(d)->submit(); },
     [](QDialog* d) { return static_cast<NameSheet*>(d)->failure(); }},
    {"Rename Project", [](BackupModelFixture&) { return nameSheet("Rename Project", "Rename"); },
     [](QDialog* d) { static_cast<NameSheet*>(d)->submit(); },
     [](QDialog* d) { return static_cast<NameSheet*>(d)->failure(); }},
    {"New Secret",
     [](BackupModelFixture& f) {
         // The project is added before the reload, so that the model knows it when the sheet is
         // built for it.
         f.addProject("my-app");
         f.model->reload();
         return new AddSecretSheet(*f.model, "my-app");
     },
     [](QDialog* d) {
         auto* sheet = static_cast<AddSecretSheet*>(d);
         type(sheet->nameField(), "API_KEY");
         QTest::keyClicks(sheet->valueEditor(), "v");
         confirm(sheet->addButton());
     },
     [](QDialog* d) { return static_cast<AddSecretSheet*>(d)->failure(); }},
    {"Turn On Backups",
     [](BackupModelFixture& f) { return new TurnOnSheet(*f.model, *f.controller); },
     [](QDialog* d) {
         auto* sheet = static_cast<TurnOnSheet*>(d);
         // Both entries are the same, so the refusal can't come from a mismatch between them.
         type(sheet->passwordField(), "short");
         type(sheet->againField(), "short");
         confirm(sheet->confirmButton());
     },
     [](QDialog* d) { return static_cast<PasswordSheet*>(d)->errorText(); }},
    {"Change Backup Password",
     [](BackupModelFixture& f) {
         f.turnOn();
         return new ChangePasswordSheet(*f.model, *f.controller, [] {});
     },
     [](QDialog* d) {
         auto* sheet = static_cast<ChangePasswordSheet*>(d);
         // The current password is the fixture's own, which leaves the new one as the reason for
         // the refusal.
         type(sheet->currentField(), BackupModelFixture::password);
         type(sheet->newField(), "short");
         type(sheet->againField(), "short");
         confirm(sheet->confirmButton());
     },
     [](QDialog* d) { return static_cast<PasswordSheet*>(d)->errorText(); }},
    {"Verify Backup Password",
     [](BackupModelFixture& f) {
         f.turnOn();
         return new VerifySheet(*f.model, *f.controller);
     },
     [](QDialog* d) {
         auto* sheet = static_cast<VerifySheet*>(d);
         type(sheet->passwordField(), "not the password at all");
         confirm(sheet->confirmButton());
     },
     [](QDialog* d) { return static_cast<PasswordSheet*>(d)->errorText(); }},
    {"Confirm Backup Password",
     [](BackupModelFixture& f) {
         f.turnOn();
         return new ConfirmPasswordSheet(*f.model, *f.controller, [] {});
     },
     [](QDialog* d) {
         auto* sheet = static_cast<ConfirmPasswordSheet*>(d);
         type(sheet->passwordField(), "not the password at all");
         confirm(sheet->confirmButton());
     },
     [](QDialog* d) { return static_cast<PasswordSheet*>(d)->errorText(); }},
    {"Restore from Backup",
     [](BackupModelFixture& f) {
         const auto file = f.restoreScenario(f.memory);
         f.model->reload();
         // Set before the sheet exists, because the fail step clicks the choose button and needs a
         // file to be picked by then.
         f.panels->answers = {file};
         return new BackupRestoreSheet(*f.model, *f.controller);
     },
     [](QDialog* d) {
         auto* sheet = static_cast<BackupRestoreSheet*>(d);
         QTest::mouseClick(sheet->chooseButton(), Qt::LeftButton);
         type(sheet->passwordField(), "not the password at all");
         confirm(sheet->openButton());
     },
     [](QDialog* d) { return static_cast<BackupRestoreSheet*>(d)->errorText(); }},
};

class ErrorLinesLayout : public BackupModelFixture,
                         public ::testing::WithParamInterface<ErrorLineCase> {
  protected:
    ErrorLinesLayout() { modelWithBackups(); }
    // The sheet was built on references to the fixture's model and controller, so it has to go
    // before the base class that holds them.
    ~ErrorLinesLayout() override { sheet.reset(); }

    // Names a widget for a failure message, such as QLabel "Name"; the accessible name wins, and a
    // label's own text is used only when that is empty.
    static std::string describe(const QWidget* widget) {
        QString text = widget->accessibleName();
        if (auto* label = qobject_cast<const QLabel*>(widget); label && text.isEmpty())
            text = label->text();
        return std::string(widget->metaObject()->className()) + " \"" +
               text.left(50).toStdString() + "\"";
    }

    // What is squeezed: fields and buttons below the height they ask for, wrapped texts below
    // the height of their lines, anything lying outside what holds it.
    std::vector<std::string> squeezed() const {
        std::vector<std::string> found;
        for (QWidget* widget : sheet->findChildren<QWidget*>()) {
            // Hidden widgets take no part in the layout, and a child that is a window of its own
            // isn't bound by its parent's rectangle.
            if (!widget->isVisible() || widget->isWindow())
                continue;
            const std::string name = describe(widget);
            const bool keepsHeight = qobject_cast<QLineEdit*>(widget) ||
                                     qobject_cast<QAbstractButton*>(widget) ||
                                     qobject_cast<QComboBox*>(widget);
            if (keepsHeight && widget->height() < widget->sizeHint().height())
                found.push_back(name + " is " + std::to_string(widget->height()) + " high");
            // The height needed depends on the width given: a label whose text wraps to 51 pixels
            // at its present width but is only 34 high is reported.
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && label->wordWrap() &&
                label->height() < label->heightForWidth(label->width()))
                found.push_back(name + " has no room for its lines");
            QWidget* holder = widget->parentWidget();
            // The rectangle is in the direct parent's coordinates. Parents below the sheet are
            // visited by the same loop, so clipping is checked level by level.
            const QRect at(widget->mapTo(holder, QPoint(0, 0)), widget->size());
            if (!holder->rect().contains(at))
                found.push_back(name + " is cut off");
        }
        return found;
    }

    std::unique_ptr<QDialog> sheet;
};

TEST_P(ErrorLinesLayout, TheSheetMakesRoomForItsErrorLine) {
    const ErrorLineCase& c = GetParam();
    // Here the input is valid and the store has to refuse it, so the failure is armed before the
    // sheet opens. The text must match the table's entry: if only one is renamed, no error appears
    // and the wait below fails.
    if (std::string(c.what) == "New Secret")
        store->fail(testsupport::StoreOp::addSecret,
                    std::make_exception_ptr(StoreError::unavailable(longFailure.toStdString())), 1);
    sheet.reset(c.open(*this));
    ASSERT_TRUE(sheet);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get(), 30'000));
    // Read after exposure, when the window has its real size; an earlier value would be no basis
    // for the comparison.
    const int before = sheet->height();
    c.fail(sheet.get());
    // Stops the test if no error shows, since a layout without the line would prove nothing.
    ASSERT_TRUE(eventually([&] { return !c.error(sheet.get()).isEmpty(); }));
    // The window manager answers a new size in its own time.
    eventually([&] { return squeezed().empty(); });
    // Equal heights pass, as a sheet may already have had room for the line. The wait before this
    // drops its result; whatever is still squeezed is named in the loop below.
    EXPECT_GE(sheet->height(), before);
    for (const std::string& problem : squeezed())
        ADD_FAILURE() << problem;
}

// GoogleTest needs test names that are unique and free of spaces, so two entries mustn't have
// descriptions that testName turns into the same name.
INSTANTIATE_TEST_SUITE_P(Sheets, ErrorLinesLayout, ::testing::ValuesIn(cases),
                         [](const auto& info) { return testName(info.param.what); });

} // namespace
} // namespace orrindel::testing
