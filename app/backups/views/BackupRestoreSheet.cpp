/*
 * Draws a three-step dialog (file and password, comparison, outcome) from the state held by a
 * BackupRestoreSession. Clicks and edits go into the session; change signals from it, the
 * controller and the followed model come back to refresh(), which works out the step again and
 * sets texts, visibility, enabled states, default button and focus. The two lists are filled once,
 * when their data first appears, and later refreshes only bring the ticks in line with the
 * session's selection. Closing goes through done(), which empties the password and resets the
 * session.
 */
#include "app/backups/views/BackupRestoreSheet.h"

#include "app/application/AppModel.h"
#include "app/backups/BackupController.h"
#include "app/backups/BackupRestoreSession.h"
#include "app/backups/RestoreTexts.h"
#include "app/backups/views/RestoreChecklist.h"
#include "app/backups/views/RestoreSheetMaker.h"
#include "app/common/BusyIndicator.h"
#include "app/common/FollowModel.h"
#include "app/common/SecondaryButtons.h"
#include "app/common/SheetTitle.h"
#include "app/common/StatusLabel.h"
#include "app/deleting/DeletionModel.h"
#include "app/model/ShownText.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/LineEdit.h"
#include "kit/SemanticColor.h"
#include "kit/StartingFocus.h"
#include "kit/TextTone.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orrindel {

using kit::CorvoButtonStyle;
using Item = BackupComparison::Item;
using Status = BackupComparison::Status;

namespace {

QString statusText(Status status) {
    switch (status) {
    case Status::missingHere:
        return QStringLiteral("Missing here");
    case Status::sameAsNow:
        return QStringLiteral("Same as now");
    case Status::differentFromNow:
        return QStringLiteral("Different from now");
    }
    // Reached only for a value outside the named cases. With no default label, a compiler can warn
    // when a new status has no text.
    return {};
}

// Builds a read-only list whose rows can't be selected. It has no parent yet; the layout it is
// added to gives it one.
QTreeWidget* makeList(int columns, int minimumHeight, const QString& name) {
    auto* list = new QTreeWidget;
    list->setColumnCount(columns);
    list->setHeaderHidden(true);
    list->setRootIsDecorated(false);
    // This stops only the user from folding sections; setExpanded() and expandAll() still open
    // them from code.
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setUniformRowHeights(false);
    list->setMinimumHeight(minimumHeight);
    list->setAccessibleName(name);
    // Section 1 exists only when there are two columns or more, and setting a resize mode on a
    // section that isn't there is an error in Qt. The first column takes the spare width, the
    // second just what its text needs.
    if (columns > 1) {
        list->header()->setStretchLastSection(false);
        list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    }
    return list;
}

QTreeWidgetItem* addSection(QTreeWidget* list, const QString& title) {
    // The item is created inside the list because spanning and expanding act through the tree it
    // belongs to and do nothing on a loose item.
    auto* section = new QTreeWidgetItem(list, QStringList{title});
    section->setFlags(Qt::ItemIsEnabled);
    section->setFirstColumnSpanned(true);
    QFont font = list->font();
    font.setBold(true);
    section->setFont(0, font);
    section->setExpanded(true);
    return section;
}

// A caption line under a section's rows.
void addNote(QTreeWidgetItem* section, const QString& text, QTreeWidget* list) {
    auto* note = new QTreeWidgetItem(section, QStringList{text});
    note->setFlags(Qt::ItemIsEnabled);
    note->setFirstColumnSpanned(true);
    QFont font = list->font();
    // Derived from the list's own font, so it follows the user's font size: a 10 pt list gives an
    // 8.5 pt note.
    font.setPointSizeF(font.pointSizeF() - 1.5);
    note->setFont(0, font);
    note->setForeground(0, kit::SemanticColor::secondary(list->palette()));
}

} // namespace

// Returns null when the model has no backup controller, so the caller has to check. Otherwise the
// new sheet belongs to the parent, or to the caller if the parent is null.
QDialog* makeBackupRestoreSheet(AppModel& model, QWidget* parent) {
    if (!model.backups())
        return nullptr;
    return new BackupRestoreSheet(model, *model.backups(), parent);
}

// The initializer list makes the controls without a parent, and the layouts below adopt them.
// makeForm() places file_, choose_ and password_, so it can run only once those exist.
BackupRestoreSheet::BackupRestoreSheet(AppModel& model, BackupController& backups, QWidget* parent)
    : QDialog(parent), model_(model), backups_(backups), session_(new BackupRestoreSession(this)),
      file_(new kit::ElidedLabel(QString())),
      choose_(CorvoButtonStyle::make(QStringLiteral("Choose"), CorvoButtonStyle::Role::secondary)),
      password_(new kit::LineEdit),
      comparison_(new RestoreChecklist(QStringLiteral("Backup items"))),
      outcome_(makeList(1, 200, QStringLiteral("Restore outcome"))),
      error_(new StatusLabel(QString(), QStringLiteral("xmark.octagon.fill"))),
      spinner_(new BusyIndicator),
      cancel_(CorvoButtonStyle::make(QStringLiteral("Cancel"), CorvoButtonStyle::Role::secondary)),
      open_(CorvoButtonStyle::make(QStringLiteral("Open"), CorvoButtonStyle::Role::primary)),
      restore_(CorvoButtonStyle::make(QStringLiteral("Restore"), CorvoButtonStyle::Role::primary)),
      done_(CorvoButtonStyle::make(QStringLiteral("Done"), CorvoButtonStyle::Role::primary)) {
    setWindowTitle(QStringLiteral("Restore from Backup"));
    setModal(true);
    setFixedWidth(560);
    setMinimumHeight(220);

    form_ = makeForm();
    comparison_->setMinimumHeight(280);
    comparison_->hide();
    outcome_->hide();
    error_->setAccessibleName(QStringLiteral("Error"));
    error_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(spinner_);
    buttons->addStretch(1);
    for (QPushButton* button : {cancel_, open_, restore_, done_}) {
        // An auto-default button takes over Return as soon as it has the focus. Turned off here,
        // so the default button that refresh() picks stays the one that answers.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new SheetTitle(QStringLiteral("Restore from Backup")));
    layout->addWidget(form_);
    layout->addWidget(comparison_);
    layout->addWidget(outcome_);
    layout->addWidget(error_);
    layout->addStretch(0);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    connect(open_, &QPushButton::clicked, this, [this] {
        // refresh() keeps the conditions in the enabled state: a file, a password and no work
        // under way. Testing that state here avoids a second copy of the rule.
        if (!open_->isEnabled())
            return;
        // Set before the call, so that a change signal sent from inside open() already finds it
        // and followFocus() can treat an error as this attempt's failure.
        opening_ = true;
        session_->open(backups_, model_);
    });
    connect(restore_, &QPushButton::clicked, this, [this] {
        if (restore_->isEnabled())
            session_->restore(model_);
    });
    connect(choose_, &QPushButton::clicked, this, &BackupRestoreSheet::chooseFile);
    connect(password_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // textChanged also fires when refresh() copies the session's password into the field. The
        // comparison keeps that echo from being written back and starting another round.
        if (text.toStdString() != session_->password())
            session_->setPassword(text.toStdString());
    });
    connect(session_, &BackupRestoreSession::changed, this, &BackupRestoreSheet::refresh);
    connect(&backups_, &BackupController::changed, this, &BackupRestoreSheet::refresh);
    followModel(model_, this, [this] { refresh(); });
    styleButtonsAsSecondary(this);
    // The sheet opens with no file chosen: the first thing to fill.
    kit::startingFocus(choose_);
    // step_ is still -1, so this first call counts as a step change and settles which part shows.
    // The sheet isn't visible yet, so followFocus() returns at once and the starting focus stays
    // on Choose.
    refresh();
}

// Cuts the signals that reach the sheet from outside while its members still exist. QObject would
// drop them as well, but only in its own destructor, after checks_ and parkedFrom_ are gone; a
// signal in between would run refresh() on a half-destroyed sheet.
BackupRestoreSheet::~BackupRestoreSheet() {
    QObject::disconnect(&model_, nullptr, this, nullptr);
    QObject::disconnect(&model_.deletionArea(), nullptr, this, nullptr);
    QObject::disconnect(&model_.sheets(), nullptr, this, nullptr);
    QObject::disconnect(&backups_, nullptr, this, nullptr);
}

QWidget* BackupRestoreSheet::makeForm() {
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* fileRow = new QWidget;
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(file_, 1);
    fileLayout->addWidget(choose_);
    layout->addRow(QStringLiteral("Backup file"), fileRow);
    password_->setEchoMode(QLineEdit::Password);
    password_->setAccessibleName(QStringLiteral("Backup password"));
    layout->addRow(QStringLiteral("Backup password"), password_);
    for (const QString& text :
         {QStringLiteral("Use the password that was in use when this backup was made."),
          QStringLiteral("Restore only adds what is missing here unless you select an item that "
                         "is different from now.")}) {
        auto* caption = new QLabel(text);
        caption->setTextFormat(Qt::PlainText);
        caption->setWordWrap(true);
        kit::setTextStyle(caption, kit::TextStyle::caption);
        kit::setTone(caption, kit::Tone::secondary);
        // A row added as a single widget spans the label and field columns, so the caption gets
        // the form's full width to wrap in.
        layout->addRow(caption);
    }
    return form;
}

// Before a file is chosen this is the "None chosen" placeholder, not an empty string.
QString BackupRestoreSheet::fileText() const {
    return file_->fullText();
}

QString BackupRestoreSheet::errorText() const {
    // isHidden() reads the widget's own flag, so the answer is right even while the sheet itself
    // isn't on screen; isVisible() would then be false for every child.
    return error_->isHidden() ? QString() : error_->text();
}

bool BackupRestoreSheet::showsProgress() const {
    return !spinner_->isHidden();
}

// Walks two levels, sections and their direct children; notes are children too and so come out as
// rows. A row with "a" and "b" in its columns reads "  a | b", and an empty second column adds no
// separator.
QStringList BackupRestoreSheet::lines(const QTreeWidget* list) {
    QStringList out;
    for (int s = 0; s < list->topLevelItemCount(); ++s) {
        const QTreeWidgetItem* section = list->topLevelItem(s);
        out << section->text(0);
        for (int r = 0; r < section->childCount(); ++r) {
            const QTreeWidgetItem* row = section->child(r);
            QString line = QStringLiteral("  ") + row->text(0);
            if (!row->text(1).isEmpty())
                line += QStringLiteral(" | ") + row->text(1);
            out << line;
        }
    }
    return out;
}

void BackupRestoreSheet::chooseFile() {
    model_.panels().chooseBackupFile(
        backups_.folder(),
        [sheet = QPointer<BackupRestoreSheet>(this)](std::optional<std::filesystem::path> chosen) {
            // The pointer turns null if the sheet is deleted before the panel answers, and a late
            // answer is then dropped. A cancelled panel gives no path and leaves the earlier file
            // in place.
            if (sheet && chosen)
                sheet->session_->setFile(std::move(chosen));
        });
}

// Derives the whole sheet from the session, controller and model, so it can run on any signal and
// any number of times. Lists are filled before their step is shown, so that adjustSize() measures
// them with their rows.
void BackupRestoreSheet::refresh() {
    const BackupRestoreSession& s = *session_;
    const bool busy = backups_.busy().has_value();
    const bool paused = model_.onboardingArea().restoresArePaused();
    const bool hasOutcome = s.outcome().has_value();
    // An outcome wins over a comparison the session may still hold: with both present the step is
    // 2, with a comparison alone 1, with neither 0.
    const bool hasComparison = !hasOutcome && s.comparison().has_value();
    const bool asksFile = !hasOutcome && !hasComparison;

    if (hasOutcome && !outcomeShown_)
        fillOutcome();
    // Filled once only. Rebuilding the rows on each signal would replace the very box the user is
    // working with.
    if (s.comparison() && !comparisonShown_)
        fillComparison();
    const int step = hasOutcome ? 2 : hasComparison ? 1 : 0;
    const bool stepChanged = step != step_;
    if (stepChanged) {
        // The sheet is as high as the step it shows.
        step_ = step;
        form_->setVisible(step == 0);
        comparison_->setVisible(step == 1);
        outcome_->setVisible(step == 2);
        adjustSize();
    }
    // Before the controller's work greys the focused control, the focus moves to the sheet
    // itself; left to Qt it would go on to Cancel, where the next Return closes the sheet.
    QWidget* focused = focusWidget();
    if (busy && (focused == password_ || focused == open_ || focused == restore_)) {
        // These three are the controls that busy work disables. followFocus() gives the focus back
        // to the parked one when the work ends, if it is visible and enabled by then.
        parkedFrom_ = focused;
        setFocus(Qt::OtherFocusReason);
    }

    file_->setFullText(s.file() ? shownQText(s.file()->filename().string())
                                : QStringLiteral("None chosen"));
    QPalette filePalette = file_->palette();
    filePalette.setColor(QPalette::WindowText, s.file() ? palette().color(QPalette::WindowText)
                                                        : kit::SemanticColor::secondary(palette()));
    file_->setPalette(filePalette);
    // Written only on a difference, because setText() moves the cursor to the end. While the user
    // types, the handler has already updated the session, so the two agree and the cursor stays
    // put.
    if (password_->text().toStdString() != s.password())
        password_->setText(QString::fromStdString(s.password()));
    password_->setEnabled(!busy);
    if (hasComparison)
        syncChecks();

    error_->setText(s.error() ? QString::fromStdString(*s.error()) : QString());
    error_->setVisible(s.error().has_value());
    spinner_->setVisible(busy);

    cancel_->setVisible(!hasOutcome);
    open_->setVisible(asksFile);
    restore_->setVisible(hasComparison);
    done_->setVisible(hasOutcome);
    open_->setEnabled(s.file() && !s.password().empty() && !busy);
    restore_->setEnabled(!s.selection().empty() && !busy && !paused);
    // The default follows the step, so Return opens, then restores, then closes. The loop clears
    // the flag on the other two, since the button of the previous step still carries it.
    QPushButton* primary = hasOutcome ? done_ : hasComparison ? restore_ : open_;
    for (QPushButton* button : {open_, restore_, done_})
        button->setDefault(button == primary);
    // Comes last because it asks whether the parked control is visible and enabled, which the
    // lines above have just decided.
    followFocus(step, stepChanged, busy);
}

// Takes the cases in order of weight: a new step always moves the focus, running work leaves it
// parked, a failed Open returns to the password, and otherwise a parked focus goes back where it
// was.
void BackupRestoreSheet::followFocus(int step, bool stepChanged, bool busy) {
    if (!isVisible())
        return;
    if (stepChanged) {
        opening_ = false;
        parkedFrom_ = nullptr;
        focusStep(step);
        return;
    }
    if (busy)
        return;
    if (opening_ && session_->error()) {
        // A refused password comes back selected, so typing the right one replaces it.
        opening_ = false;
        parkedFrom_ = nullptr;
        password_->setFocus(Qt::OtherFocusReason);
        password_->selectAll();
        return;
    }
    // The focus on some other control means the user has moved on, and it is left there. Only a
    // focus on the sheet itself, or nowhere, needs a new place.
    if (focusWidget() != this && focusWidget() != nullptr)
        return;
    QWidget* back = parkedFrom_;
    parkedFrom_ = nullptr;
    if (back && back->isVisibleTo(this) && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else
        focusStep(step);
}

// Step 0 goes to the password, not to Choose, which has the focus only when the sheet first opens.
// Whatever is neither 0 nor 2 is the comparison.
void BackupRestoreSheet::focusStep(int step) {
    if (step == 0) {
        password_->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (step == 2) {
        done_->setFocus(Qt::OtherFocusReason);
        return;
    }
    comparison_->takeFocus();
}

// The session must hold a comparison, which refresh() checks first. The shown flag is set at the
// top, so a refresh() reached during the fill can't start it again.
void BackupRestoreSheet::fillComparison() {
    comparisonShown_ = true;
    syncing_ = true;
    comparison_->clear();
    checks_.clear();
    const BackupComparison& c = *session_->comparison();
    auto addRow = [&](const Item& item) {
        const bool selectable = session_->isSelectable(item);
        QCheckBox* box = comparison_->addItem(item.isMarker ? QStringLiteral("Project settings")
                                                            : shownQText(item.name),
                                              statusText(item.status), !item.isMarker, selectable);
        // A row that can't be chosen gets no entry in checks_ and no handler, so neither
        // syncChecks() nor a toggle ever touches the selection through it.
        if (!selectable)
            return;
        checks_[item.id] = box;
        // Toggled, not clicked: a screen reader's toggle action ticks the box without a click.
        connect(box, &QCheckBox::toggled, this, [this, item](bool on) {
            // Ticks set by syncChecks() arrive here too, and syncing_ keeps them from going back
            // as the user's choice. The item is captured by copy, since a toggle comes long after
            // this fill's references have ended.
            if (!syncing_)
                session_->setSelected(item, on);
        });
    };
    // Collects each project once, in order of first appearance: items from b, a, b give the
    // sections b and a, with both b items under the first.
    std::vector<std::string> projects;
    for (const Item& item : c.secrets)
        if (std::find(projects.begin(), projects.end(), item.project) == projects.end())
            projects.push_back(item.project);
    for (const std::string& project : projects) {
        comparison_->addSection(shownQText(project));
        bool differs = false;
        for (const Item& item : c.secrets) {
            if (item.project != project)
                continue;
            addRow(item);
            differs = differs || item.status == Status::differentFromNow;
        }
        // One note per project, however many of its items differ.
        if (differs)
            comparison_->addNote(
                QStringLiteral("The current value moves to Recently Deleted first."));
    }
    // Either list is enough for the section. With only unrestorable entries, the heading is
    // followed by nothing but their count.
    if (!c.trashEntries.empty() || !c.unrestorable.empty()) {
        comparison_->addSection(QStringLiteral("Recently Deleted"));
        for (const Item& item : c.trashEntries)
            addRow(item);
        if (!c.unrestorable.empty()) {
            const auto n = static_cast<qsizetype>(c.unrestorable.size());
            comparison_->addNote(n == 1 ? QStringLiteral("1 entry can't be restored.")
                                        : QStringLiteral("%1 entries can't be restored.").arg(n));
        }
    }
    syncing_ = false;
}

// Makes the boxes mirror the session, which has the last word: a tick it didn't take is cleared
// again at the next refresh.
void BackupRestoreSheet::syncChecks() {
    syncing_ = true;
    const auto& selection = session_->selection();
    for (const auto& [id, box] : checks_)
        box->setChecked(selection.count(id) > 0);
    syncing_ = false;
}

// The session must hold an outcome, which refresh() checks first. Groups without entries get no
// heading at all.
void BackupRestoreSheet::fillOutcome() {
    outcomeShown_ = true;
    outcome_->clear();
    const BackupRestore::Outcome& o = *session_->outcome();
    auto section = [this](const QString& title, std::size_t n) {
        // Gives "Restored (3)" for three ids. The titles passed in are fixed words without a
        // percent sign, so the second arg() can only fill the count.
        return addSection(outcome_, QStringLiteral("%1 (%2)").arg(title).arg(n));
    };
    auto addLines = [this](QTreeWidgetItem* parent, const std::vector<std::string>& ids) {
        for (const std::string& id : ids) {
            auto* line = new QTreeWidgetItem(parent, QStringList{shownQText(session_->label(id))});
            line->setFlags(Qt::ItemIsEnabled);
        }
    };
    if (!o.restored.empty())
        addLines(section(QStringLiteral("Restored"), o.restored.size()), o.restored);
    if (!o.createdProjects.empty()) {
        QTreeWidgetItem* created = section(QStringLiteral("Created"), o.createdProjects.size());
        for (const std::string& name : o.createdProjects)
            new QTreeWidgetItem(created,
                                QStringList{QStringLiteral("Created project ") + shownQText(name)});
    }
    if (!o.skipped.empty()) {
        QTreeWidgetItem* skipped = section(QStringLiteral("Skipped"), o.skipped.size());
        // Added before the rows, since children show in the order they are created and the note
        // belongs above them.
        addNote(skipped, restoreSkippedNote(o.skipped.size()), outcome_);
        addLines(skipped, o.skipped);
    }
    if (!o.failed.empty())
        addLines(section(QStringLiteral("Failed"), o.failed.size()), o.failed);
    outcome_->expandAll();
}

// Cancel, Done, Escape and the window's close button all end here, through accept() or reject().
// Password and session are emptied before the base call, which hides the dialog and emits
// finished.
void BackupRestoreSheet::done(int result) {
    password_->clear();
    session_->reset();
    QDialog::done(result);
}

} // namespace orrindel
