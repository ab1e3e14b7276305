/*
 * Shows one of three forms, depending on whether the controller is still reading its key state,
 * has backups on or has them off. The constructor builds all three once; refresh() then redraws
 * them on each signal from the controller or the followed model and schedules fitHeight(), since
 * the forms differ in height. Buttons either open a dialog through present(), which allows one at
 * a time, or pass a request to the controller or the file panels. Those requests answer through
 * callbacks that first check that the view still exists, and failures end up in showAlert().
 */
#include "app/backups/views/BackupSettingsView.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupTabTexts.h"
#include "app/backups/views/BackupRestoreSheet.h"
#include "app/backups/views/ChangePasswordSheet.h"
#include "app/backups/views/TurnOnSheet.h"
#include "app/backups/views/VerifySheet.h"
#include "app/common/BusyIndicator.h"
#include "app/common/FileManager.h"
#include "app/common/FollowModel.h"
#include "app/common/SettingsForm.h"
#include "app/common/StatusLabel.h"
#include "app/common/WindowPresentations.h"
#include "app/model/DisplayPath.h"
#include "app/model/RelativeDate.h"
#include "app/model/ShownText.h"
#include "app/onboarding/OnboardingModel.h"
#include "core/backup/BackupFiles.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/CorvoRow.h"
#include "kit/ElidedLabel.h"
#include "kit/StatusColor.h"
#include "kit/TextTone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orrindel {

using kit::CorvoButtonStyle;
using kit::CorvoRow;

namespace {

// Shared by Back Up Now and a folder change; an export has a failure title of its own.
constexpr const char* failedTitle = "Backup didn't work";

QPushButton* button(const QString& text) {
    auto* made = CorvoButtonStyle::make(text, CorvoButtonStyle::Role::secondary);
    // Inside a dialog a push button is auto-default unless told otherwise, and would then answer
    // Return whenever it has the focus.
    made->setAutoDefault(false);
    return made;
}

// Lines the widgets up from left to right in the order given. The box becomes their parent, so
// they live and die with it.
QWidget* trailing(std::initializer_list<QWidget*> widgets) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return box;
}

// Wrapping makes the label's height depend on its width, which is why sizeHint() has to ask the
// shown form for its height at a given width.
QLabel* wrappedText(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The view keeps references to the model and the controller, so both must outlive it. The three
// build methods come before the connections and the first refresh(), which writes straight into
// the widgets they create.
BackupSettingsView::BackupSettingsView(AppModel& model, BackupController& backups, QWidget* parent)
    : QWidget(parent), model_(model), backups_(backups), off_(new SettingsForm(this)),
      on_(new SettingsForm(this)), reading_(new SettingsForm(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(off_);
    layout->addWidget(on_);
    layout->addWidget(reading_);
    layout->addStretch(1);
    buildOff();
    buildOn();
    buildReading();
    connect(&backups_, &BackupController::changed, this, &BackupSettingsView::refresh);
    followModel(model_, this, [this] { refresh(); });
    refresh();
}

void BackupSettingsView::buildOff() {
    SettingsSection* section = off_->addSection(QStringLiteral("Backups are off"));
    section->addRow(wrappedText(
        QStringLiteral("Orrindel can save an encrypted copy of all your secrets and Recently "
                       "Deleted to a folder. A backup is made about a minute after each change.")));
    // Kept as a member because refresh() disables it and explains why in a tooltip while changes
    // are paused.
    turnOn_ = button(QStringLiteral("Turn On"));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch(1);
    rowLayout->addWidget(turnOn_, 0, Qt::AlignVCenter);
    section->addRow(row);
    connect(turnOn_, &QPushButton::clicked, this, [this] { present(BackupSheet::turnOn); });
}

// Nothing here is kept in a member, as the form never changes. Its busy indicator is separate from
// spinner_, so showsProgress() doesn't count it.
void BackupSettingsView::buildReading() {
    SettingsSection* section = reading_->addSection(QStringLiteral("Backups"));
    auto* note = wrappedText(QStringLiteral("Checking whether backups are on\u2026"));
    kit::setTone(note, kit::Tone::secondary);
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(new BusyIndicator, 0, Qt::AlignVCenter);
    rowLayout->addWidget(note, 1);
    section->addRow(row);
}

// Creates the rows with empty texts and leaves dates, counts, messages and the folder to
// refresh(). Only the controls that are changed or read later are kept in members.
void BackupSettingsView::buildOn() {
    SettingsSection* status = on_->addSection(QStringLiteral("Status"));
    spinner_ = new BusyIndicator;
    lastDate_ = new QLabel;
    lastDate_->setTextFormat(Qt::PlainText);
    kit::setTone(lastDate_, kit::Tone::secondary);
    backUpNow_ = button(QStringLiteral("Back Up Now"));
    // refresh() writes its note into this row's subtitle label, so the row is given an empty
    // subtitle and not std::nullopt.
    lastBackup_ = new CorvoRow(QStringLiteral("Last backup from this computer"), QString(), false,
                               std::nullopt, trailing({spinner_, lastDate_, backUpNow_}));
    status->addRow(lastBackup_);

    count_ = new QLabel;
    count_->setTextFormat(Qt::PlainText);
    status->addRow(labelledRow(QStringLiteral("Backups"), trailing({count_})));

    keyNotice_ = new StatusLabel(QString(), QStringLiteral("key.fill"),
                                 StatusLabel::tint(kit::StatusColor::warning()));
    lastError_ = new StatusLabel(QString(), QStringLiteral("xmark.octagon.fill"));
    // The key notice comes above the error, and statusLines() reports the two in the same order.
    for (StatusLabel* line : {keyNotice_, lastError_})
        status->addRow(line);

    SettingsSection* folder = on_->addSection(QStringLiteral("Folder"));
    showFolder_ = button(QStringLiteral("Show in File Manager"));
    changeFolder_ = button(QStringLiteral("Change"));
    changeFolder_->setAccessibleName(QStringLiteral("Change Backup Folder"));
    // Title and subtitle start out empty; refresh() puts the folder's name in the first and its
    // path in the second.
    folder_ = new CorvoRow(QString(), QString(), true, std::nullopt,
                           trailing({showFolder_, changeFolder_}));
    folder->addRow(folder_);
    auto* footer = wrappedText(QStringLiteral(
        "Orrindel never deletes backup files. Delete old ones by hand when you no longer need "
        "them."));
    kit::setTextStyle(footer, kit::TextStyle::caption);
    kit::setTone(footer, kit::Tone::secondary);
    footer->setContentsMargins(4, 0, 0, 0);
    folder->layout()->addWidget(footer);

    // The section itself is a member because refresh() disables it as a whole while the controller
    // is busy.
    passwords_ = on_->addSection(QStringLiteral("Password and recovery"));
    verify_ = button(QStringLiteral("Verify"));
    changePassword_ = button(QStringLiteral("Change"));
    changePassword_->setAccessibleName(QStringLiteral("Change Backup Password"));
    export_ = button(QStringLiteral("Export"));
    restore_ = button(QStringLiteral("Restore"));
    passwords_->addRow(new CorvoRow(QStringLiteral("Verify backup"),
                                    QStringLiteral("Check that a backup opens with your password."),
                                    false, std::nullopt, verify_));
    passwords_->addRow(new CorvoRow(QStringLiteral("Backup password"), std::nullopt, false,
                                    std::nullopt, changePassword_));
    passwords_->addRow(
        new CorvoRow(QStringLiteral("Export"),
                     QStringLiteral("Keep an export outside the backup folder too, like a USB "
                                    "drive."),
                     false, std::nullopt, export_));
    passwords_->addRow(new CorvoRow(QStringLiteral("Restore"),
                                    QStringLiteral("Restore only adds what is missing here unless "
                                                   "you select an item that is different from "
                                                   "now."),
                                    false, std::nullopt, restore_));

    connect(backUpNow_, &QPushButton::clicked, this, &BackupSettingsView::backUpNow);
    connect(showFolder_, &QPushButton::clicked, this, [this] {
        showInFileManager(backups_.folder(), this,
                          [this] { showAlert(QString(), noFileManagerText()); });
    });
    connect(changeFolder_, &QPushButton::clicked, this, &BackupSettingsView::changeFolder);
    connect(verify_, &QPushButton::clicked, this, [this] { present(BackupSheet::verify); });
    connect(changePassword_, &QPushButton::clicked, this,
            [this] { present(BackupSheet::changePassword); });
    connect(export_, &QPushButton::clicked, this, &BackupSettingsView::exportBackup);
    connect(restore_, &QPushButton::clicked, this, [this] { present(BackupSheet::restore); });
}

QWidget* BackupSettingsView::offForm() const {
    return off_;
}

QWidget* BackupSettingsView::onForm() const {
    return on_;
}

QWidget* BackupSettingsView::readingForm() const {
    return reading_;
}

// Answers with the height of the form on show at the tab's width, so the tab is only as high as
// its present state needs.
QSize BackupSettingsView::sizeHint() const {
    const QSize base = QWidget::sizeHint();
    // A widget nobody has sized yet reports a default width as well, so width() counts only once
    // WA_Resized says the size was set. Until then the form's standard content width stands in.
    const int width = this->width() > 0 && testAttribute(Qt::WA_Resized)
                          ? this->width()
                          : SettingsForm::contentWidth;
    // Has to choose in the same order as refresh(): reading comes first, whatever isOn() says.
    // Otherwise the tab would be measured for a form that isn't shown.
    const QWidget* shown = backups_.keyState() == BackupKeyState::reading ? reading_
                           : backups_.isOn()                              ? on_
                                                                          : off_;
    if (!shown->hasHeightForWidth())
        return base;
    return {width, shown->heightForWidth(width)};
}

std::optional<BackupSheet> BackupSettingsView::sheet() const {
    // Turns empty as soon as the dialog finishes, because the finished handler in present() resets
    // sheetKind_, whether or not sheet_ is still set.
    return sheet_ ? sheetKind_ : std::nullopt;
}

QString BackupSettingsView::lastBackupText() const {
    return lastDate_->text();
}

QString BackupSettingsView::countText() const {
    return count_->text();
}

bool BackupSettingsView::showsProgress() const {
    return !spinner_->isHidden();
}

QStringList BackupSettingsView::statusLines() const {
    QStringList lines;
    // isHidden() looks at the line's own flag, so a message is still reported while the tab or the
    // whole "on" form is out of sight.
    for (StatusLabel* line : {keyNotice_, lastError_})
        if (!line->isHidden())
            lines << line->text();
    return lines;
}

// Redraws everything from the controller and the model and keeps no state of its own apart from
// the pending fit, so it can run on any signal and as often as needed.
void BackupSettingsView::refresh() {
    const bool on = backups_.isOn();
    const bool busy = backups_.busy().has_value();
    const bool paused = model_.changesArePaused();
    // Neither off nor on while the keyring has yet to say which.
    const bool known = backups_.keyState() != BackupKeyState::reading;
    // Exactly one of the three shows. While the key state is being read, that is the reading form,
    // even if isOn() is already true.
    off_->setVisible(known && !on);
    on_->setVisible(known && on);
    reading_->setVisible(!known);

    turnOn_->setEnabled(!paused);
    turnOn_->setToolTip(paused ? QStringLiteral("Paused until your secrets arrive") : QString());

    const auto lastAt = backups_.lastBackupAt();
    QLabel* note = lastBackup_->subtitleLabel();
    // Explains an apparent contradiction: with 3 backups in the folder but none from this
    // computer, the date reads "None yet" next to a count of 3. With an empty folder the note
    // stays empty and is hidden.
    note->setText(!lastAt && backups_.backupCount() >= 1
                      ? QStringLiteral("The backups below were made on another computer. This "
                                       "computer makes its own after you change something here, "
                                       "or click Back Up Now.")
                      : QString());
    note->setVisible(!note->text().isEmpty());
    spinner_->setVisible(busy);
    lastDate_->setText(lastAt ? relativeDate(*lastAt, Date::now()) : QStringLiteral("None yet"));
    lastDate_->setToolTip(lastAt ? fullDate(*lastAt) : QString());
    // Controls that depend on busy alone go through busyControls_; those with a pause condition,
    // such as Turn On, are set directly.
    busyControls_.setEnabled(backUpNow_, !busy);

    count_->setText(backupCountText(backups_.backupCount(), backups_.totalBytes()));

    const auto notice = backups_.keyChangedNotice();
    keyNotice_->setText(notice ? qs(*notice) : QString());
    // Hidden when there is no notice, which also keeps the empty line out of statusLines().
    keyNotice_->setVisible(notice.has_value());
    const auto& error = backups_.lastError();
    lastError_->setText(error ? qs(*error) : QString());
    lastError_->setVisible(error.has_value());

    const auto folder = backups_.folder();
    // A folder /data/Backups gets the title "Backups", with the path beneath it.
    folder_->titleLabel()->setFullText(shownQText(folder.filename().string()));
    // The cast gives null if the row's subtitle isn't an elided label, and the path is then simply
    // not written.
    if (auto* path = qobject_cast<kit::ElidedLabel*>(folder_->subtitleLabel()))
        path->setFullText(qs(displayPath(folder)));
    busyControls_.setEnabled(changeFolder_, !busy);

    busyControls_.setEnabled(passwords_, !busy);
    // Qt keeps a child disabled for as long as its parent is, so these two lines can only narrow
    // what the section allows. Each has a pause of its own: changes for the password, restores for
    // Restore.
    changePassword_->setEnabled(!paused);
    restore_->setEnabled(!model_.onboardingArea().restoresArePaused());

    // Several refreshes in one pass of the event loop share a single fit. The zero delay lets the
    // visibility changes above settle before the height is measured, and having the view as
    // context drops the call if the view is deleted first.
    if (!fitScheduled_) {
        fitScheduled_ = true;
        QTimer::singleShot(0, this, &BackupSettingsView::fitHeight);
    }
}

void BackupSettingsView::fitHeight() {
    // The settings window fixes a tab's height to what it needs when it shows it; the tab
    // needs another height once backups are turned on or off or a status line comes or goes.
    fitScheduled_ = false;
    const int wanted = sizeHint().height();
    // Equal limits mean the settings window has already fixed the height; before that there is
    // nothing to correct. A tab fixed at 400 that now wants 520 goes on, while one already at its
    // wanted height stops here and causes no resize.
    if (minimumHeight() != maximumHeight() || wanted == height())
        return;
    setFixedHeight(wanted);
    // A view that is its own window is done after setFixedHeight(); otherwise the window around it
    // has to shrink or grow along.
    if (window() != this)
        window()->adjustSize();
}

// Files can come and go in the folder while the tab is hidden, so its status is read again each
// time the tab appears.
void BackupSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    backups_.refreshFolderStatus();
}

// Opens one dialog at a time: a request made while sheet_ is set is ignored. The dialog's parent
// is the window, not this view, so that window modality blocks the whole settings window.
void BackupSettingsView::present(BackupSheet kind) {
    if (sheet_)
        return;
    QDialog* dialog = nullptr;
    QWidget* parent = window();
    switch (kind) {
    case BackupSheet::turnOn:
        dialog = new TurnOnSheet(model_, backups_, parent);
        break;
    case BackupSheet::changePassword:
        dialog = new ChangePasswordSheet(
            model_, backups_,
            [view = QPointer<BackupSettingsView>(this)] {
                if (view)
                    view->showAlert(QStringLiteral("Password changed"), passwordChangedMessage());
            },
            parent);
        break;
    case BackupSheet::verify:
        dialog = new VerifySheet(model_, backups_, parent);
        break;
    case BackupSheet::restore:
        dialog = new BackupRestoreSheet(model_, backups_, parent);
        break;
    }
    sheet_ = dialog;
    sheetKind_ = kind;
    // Without this, each closed dialog would stay in memory as a child of the window until the
    // window itself goes away.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Narrows the setModal(true) in BackupRestoreSheet, which blocks the whole application, to the
    // window the sheet belongs to.
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this] { sheetKind_.reset(); });
    // Returns at once instead of waiting for the dialog, so the kind is cleared by the finished
    // signal and not after this line.
    dialog->open();
}

// A new alert closes the one still open, so messages never stack up. The title may be empty, as it
// is when no file manager can be used.
void BackupSettingsView::showAlert(const QString& title, const QString& message) {
    if (alert_)
        alert_->close();
    alert_ = WindowPresentations::alertFor(title, message, window());
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->open();
}

// Only a failure is announced. The folder status is read again in both cases, after the alert has
// been put up.
void BackupSettingsView::backUpNow() {
    backups_.backUpNow(true, [view = QPointer<BackupSettingsView>(this)](Result<void> result) {
        if (!view)
            return;
        if (!result.ok())
            view->showAlert(QString::fromLatin1(failedTitle), qs(errorMessage(result.error())));
        view->backups_.refreshFolderStatus();
    });
}

// Works in two steps that both answer later, the panel and then the move, so the view is checked
// again in each. A cancelled panel changes nothing; a failed move is announced and the folder
// status read again all the same.
void BackupSettingsView::changeFolder() {
    model_.panels().chooseFolder(
        backups_.folder(),
        [view = QPointer<BackupSettingsView>(this)](std::optional<std::filesystem::path> chosen) {
            if (!view || !chosen)
                return;
            view->backups_.moveFolder(*chosen, [view](Result<void> result) {
                if (!view)
                    return;
                if (!result.ok())
                    view->showAlert(QString::fromLatin1(failedTitle),
                                    qs(errorMessage(result.error())));
                view->backups_.refreshFolderStatus();
            });
        });
}

// Proposes a file name made from the controller's own clock and the computer's name. Unlike Back
// Up Now, an export announces success as well as failure.
void BackupSettingsView::exportBackup() {
    PanelRequest request;
    request.fileName = BackupFiles::fileName(backups_.now(), backups_.computerName());
    request.canCreateFolders = true;
    model_.panels().runSavePanel(request, [view = QPointer<BackupSettingsView>(this)](
                                              std::optional<std::filesystem::path> chosen) {
        if (!view || !chosen)
            return;
        // Taken now and captured by copy, because the chosen path belongs to this callback and is
        // gone by the time the export reports its result.
        const QString name = shownQText(chosen->filename().string());
        view->backups_.exportBackup(*chosen, [view, name](Result<void> result) {
            if (!view)
                return;
            if (result.ok())
                view->showAlert(QStringLiteral("Exported"), exportedMessage(name));
            else
                view->showAlert(QStringLiteral("Nothing was exported"),
                                qs(errorMessage(result.error())));
        });
    });
}

} // namespace orrindel
