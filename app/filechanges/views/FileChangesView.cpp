/*
 * Shows the recorded file changes as a list, or an empty state when there are none, and keeps both
 * in step with the model. Model signals drive the display: a change to the history or the old
 * backups refills the rows and picks the page, a change in the review state only repaints the
 * list, and a new alert opens a message box. Presses travel the other way: the delegate and the
 * list both report a row number to the same two handlers, which check it before calling the model
 * or the reveal function.
 */
#include "app/filechanges/views/FileChangesView.h"

#include "app/common/FileManager.h"
#include "app/common/WindowPresentations.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangeRowDelegate.h"
#include "app/filechanges/views/FileChangesListModel.h"
#include "app/filechanges/views/FileChangesListView.h"
#include "app/filechanges/views/FileReviewPresenter.h"
#include "kit/CorvoSection.h"
#include "kit/EmptyState.h"
#include "kit/TextTone.h"

#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orrindel {

const QString FileChangesView::legacyText = QStringLiteral(
    "Orrindel no longer makes .orrindel-bak or .orrindel-writing files. Yours were copied into "
    "this list. A .orrindel-bak file can be deleted by hand. A .orrindel-writing file is the "
    "complete original from an update that was interrupted: compare it with its file, keep the "
    "right one, then delete it by hand.");

namespace {
QLabel* makeLegacyNote() {
    auto* note = new QLabel(FileChangesView::legacyText);
    note->setWordWrap(true);
    // Plain text keeps QLabel from guessing at markup, so the text appears exactly as written.
    note->setTextFormat(Qt::PlainText);
    kit::setTextStyle(note, kit::TextStyle::caption);
    kit::setTone(note, kit::Tone::secondary);
    return note;
}
} // namespace

FileChangesView::FileChangesView(FileChangesModel& model, ShowFile showFile, QWidget* parent)
    : QWidget(parent), model_(model),
      showFile_(
          showFile ? std::move(showFile) : ShowFile([this](const std::filesystem::path& file) {
              // A failure here becomes the model's settings alert, so it reaches the user through
              // presentAlert like any other alert.
              showInFileManager(file, this, [this] {
                  model_.setSettingsAlert(AppAlert::make({}, noFileManagerText().toStdString()));
              });
          })),
      rows_(new FileChangesListModel([&model] { return model.now()(); }, this)),
      delegate_(new FileChangeRowDelegate([&model] { return !model.hasFileReviewOpen(); }, this)),
      list_(new FileChangesListView([&model] { return !model.hasFileReviewOpen(); })),
      listLegacy_(makeLegacyNote()), emptyLegacy_(makeLegacyNote()),
      empty_(new kit::EmptyState(QStringLiteral("No File Changes"), QStringLiteral("doc"),
                                 QStringLiteral("Orrindel hasn't changed any of your files."))),
      pages_(new QStackedLayout), listPage_(new QWidget), emptyPage_(new QWidget),
      presenter_(new FileReviewPresenter(model, this)) {
    list_->setModel(rows_);
    list_->setItemDelegate(delegate_);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setUniformItemSizes(false);
    list_->setFrameShape(QFrame::StyledPanel);
    list_->setAccessibleName(QStringLiteral("Changes to your files"));

    auto* changes = new kit::CorvoSection(QStringLiteral("Changes to your files"),
                                          QStringLiteral("Undo shows the change before anything "
                                                         "is written."));
    changes->addWidget(list_);
    changes->contentLayout()->setStretchFactor(list_, 1);
    auto* listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(20, 20, 20, 20);
    listColumn->setSpacing(16);
    listColumn->addWidget(changes, 1);
    listColumn->addWidget(listLegacy_);

    auto* emptyColumn = new QVBoxLayout(emptyPage_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    // This stretch and the equal one at the end share the spare height, which keeps the empty
    // state and its note together in the middle.
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(empty_, 0, Qt::AlignHCenter);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(20, 20, 20, 20);
    inset->addWidget(emptyLegacy_);
    emptyColumn->addLayout(inset);
    emptyColumn->addStretch(1);

    pages_->addWidget(listPage_);
    pages_->addWidget(emptyPage_);
    // The pages were made without a parent; installing the layout makes them children of this
    // widget, which then owns them.
    setLayout(pages_);

    connect(delegate_, &FileChangeRowDelegate::undoClicked, this, &FileChangesView::undo);
    connect(delegate_, &FileChangeRowDelegate::showClicked, this, &FileChangesView::showSavedCopy);
    connect(list_, &FileChangesListView::undoPressed, this, &FileChangesView::undo);
    connect(list_, &FileChangesListView::showPressed, this, &FileChangesView::showSavedCopy);
    using M = FileChangesModel;
    // Both signals lead to one full refresh, so the rows, the page and the notes can't disagree.
    for (auto signal : {&M::fileHistoryChanged, &M::hasLegacyBackupsChanged})
        connect(&model, signal, this, &FileChangesView::refresh);
    connect(&model, &M::settingsAlertChanged, this, &FileChangesView::presentAlert);
    // These signals leave the rows as they are but can change whether a review is open, which the
    // delegate asks through its callback. A repaint is enough, and qOverload<> picks the update()
    // without arguments.
    for (auto signal :
         {&M::pendingFileEditsChanged, &M::fileEditSummaryChanged, &M::checkingShellPathChanged})
        connect(&model, signal, list_->viewport(), qOverload<>(&QWidget::update));
    // The connections report only later changes, so the history and alert the model already holds
    // are shown once here.
    refresh();
    presentAlert();
}

FileChangesView::~FileChangesView() = default;

// A widget can sit in only one layout, so each page has its own copy of the note; this returns the
// one on the current page.
QLabel* FileChangesView::legacyNote() const {
    return showsList() ? listLegacy_ : emptyLegacy_;
}

bool FileChangesView::showsList() const {
    return pages_->currentWidget() == listPage_;
}

void FileChangesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Asks for the history again at every show, so changes made while the tab was hidden are
    // picked up.
    model_.reloadFileHistory();
}

void FileChangesView::refresh() {
    rows_->setEntries(model_.fileHistory());
    pages_->setCurrentWidget(model_.fileHistory().empty() ? emptyPage_ : listPage_);
    listLegacy_->setVisible(model_.hasLegacyBackups());
    emptyLegacy_->setVisible(model_.hasLegacyBackups());
}

void FileChangesView::presentAlert() {
    const auto& alert = model_.settingsAlert();
    if (!alert) {
        if (alertBox_)
            alertBox_->close();
        return;
    }
    // A box still held here belongs to an earlier alert and is replaced, so alertBox_ follows only
    // the latest one.
    if (alertBox_)
        alertBox_->deleteLater();
    alertBox_ = WindowPresentations::alertFor(QString::fromStdString(alert->title),
                                              QString::fromStdString(alert->message), window());
    alertBox_->setWindowModality(Qt::WindowModal);
    // The handler captures its own pointer, because alertBox_ may already name a newer box when
    // this one finishes.
    QMessageBox* box = alertBox_;
    connect(box, &QDialog::finished, this, [this, box, id = alert->id] {
        // Clears the alert only if it is still the one this box showed. If the box for alert 1
        // finishes after alert 2 was set, the ids differ and alert 2 stays.
        if (model_.settingsAlert() && model_.settingsAlert()->id == id)
            model_.setSettingsAlert(std::nullopt);
        if (alertBox_ == box)
            alertBox_ = nullptr;
        box->deleteLater();
    });
    box->open();
}

QRect FileChangesView::undoButtonRect(int row) const {
    return list_->buttonRect(row, FileChangesListView::Button::undo);
}

QRect FileChangesView::showButtonRect(int row) const {
    return list_->buttonRect(row, FileChangesListView::Button::show);
}

void FileChangesView::undo(int row) {
    // With three rows, 0 to 2 pass and -1 or 3 is dropped. An open review also stops the press, so
    // a second undo can't start on top of it.
    if (row < 0 || row >= rows_->rowCount() || model_.hasFileReviewOpen())
        return;
    model_.undoFileChange(rows_->entry(row));
}

void FileChangesView::showSavedCopy(int row) {
    if (row < 0 || row >= rows_->rowCount())
        return;
    const FileHistoryEntry& entry = rows_->entry(row);
    // Without a hash of the earlier content there is no saved copy to reveal.
    if (!entry.beforeSHA256)
        return;
    showFile_(model_.history().beforeURL(entry));
}

} // namespace orrindel
