/*
 * Keeps a list of sidebar rows and the app model's sidebar selection in step in both directions.
 * Model signals run showSelection(), which writes to the list with showing_ set; moves in the list
 * run choose(), which writes to the model but returns at once while showing_ is set, so neither
 * sets off the other. A project's context menu leads to a rename sheet or a delete confirmation,
 * each held in a QPointer that keeps a second one of its kind from opening. Both are window modal
 * and answer through callbacks, after rename() or confirmDelete() has returned.
 */
#include "app/main/ProjectSidebar.h"

#include "app/backups/BackupControllerError.h"
#include "app/common/AlertWidth.h"
#include "app/common/FollowModel.h"
#include "app/common/SheetMarker.h"
#include "app/deleting/DeletionModel.h"
#include "app/editing/EditingModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/main/ListTexts.h"
#include "app/main/NameSheet.h"
#include "app/main/RowMenuRequest.h"
#include "app/main/SidebarListModel.h"
#include "app/main/SidebarListView.h"
#include "app/main/SidebarRowDelegate.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/transfer/ImportModel.h"
#include "kit/AlertButtons.h"
#include "kit/AlertIcon.h"
#include "kit/AlertReadingOrder.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/HoverTip.h"
#include "kit/ListAccessible.h"
#include "kit/SidebarFooter.h"
#include "kit/Symbol.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orrindel {

ProjectSidebar::ProjectSidebar(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), rows_(new SidebarListModel(model, this)),
      list_(new SidebarListView(this)),
      newProject_(new kit::SidebarFooterButton(kit::symbolIcon(QStringLiteral("folder.badge.plus")),
                                               QStringLiteral("New Project"))) {
    kit::installListAccessibility();
    setMinimumWidth(210);
    list_->setModel(rows_);
    list_->setItemDelegate(new SidebarRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("Sidebar"));
    list_->viewport()->setAutoFillBackground(false);
    // Secrets are dropped on projects and tags; projects are dragged into their order.
    list_->setDragDropMode(QAbstractItemView::DragDrop);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setDropIndicatorShown(true);
    // Qt delivers key events to the list itself but mouse events to its viewport, so the filter
    // has to sit on both.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);

    newProject_->setAccessibleName(QStringLiteral("New Project"));
    newProject_->setFocusPolicy(Qt::StrongFocus);
    auto* footer = new kit::SidebarFooter;
    footer->addButton(newProject_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(kit::withSidebarFooter(list_, footer, this));

    connect(newProject_, &QAbstractButton::clicked, this,
            [this] { model_.sheets().setShowingNewProject(true); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { choose(current); });
    // A row selected without becoming the current one (a screen reader's Toggle on the row)
    // becomes the current one, so the window shows it and the keyboard goes on from there.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Changes made by showSelection() come from the model and need no answer.
        if (showing_)
            return;
        const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
        // NoUpdate moves the current index without touching the selection. The move emits
        // currentChanged, and so the row reaches choose() like any other.
        if (selected.size() == 1 && selected.front() != list_->currentIndex())
            list_->selectionModel()->setCurrentIndex(selected.front(),
                                                     QItemSelectionModel::NoUpdate);
    });
    // "New Project" follows every gate of the sheet: other sheets, unsaved input, paused changes,
    // an export, and a review of changes to the user's files (also one in the settings window).
    followModel(model_, this, [this] { updateFooter(); });
    connect(&model_.fileChangesArea(), &FileChangesModel::changed, this,
            [this] { updateFooter(); });
    const SelectionModel& selection = model_.selection();
    for (auto signal :
         {&SelectionModel::selectedProjectChanged, &SelectionModel::selectedTagChanged,
          &SelectionModel::showsRecentlyDeletedChanged})
        connect(&selection, signal, this, [this] { showSelection(); });
    for (auto signal : {&LibraryModel::projectsChanged, &LibraryModel::countsByProjectChanged,
                        &LibraryModel::allTagsChanged, &LibraryModel::trashEntriesChanged})
        connect(&model_.library(), signal, this, [this] {
            // Rows first: showSelection() looks the selected item up among them, and its row
            // number may have changed.
            rows_->refresh();
            showSelection();
        });
    connect(&model_.deletionArea(), &DeletionModel::trashRowsChanged, this, [this] {
        rows_->refresh();
        showSelection();
    });
    connect(&model_.importArea(), &ImportModel::showingImportChanged, this,
            &ProjectSidebar::updateFooter);
    connect(&model_.onboardingArea(), &OnboardingModel::setupStateChanged, this,
            [this] { updateFooter(); });
    // The signals above report later changes only, so the starting state is shown here.
    showSelection();
    updateFooter();
}

ProjectSidebar::~ProjectSidebar() {
    // A sheet still up takes its marker out of the model as it goes, which must not reach this
    // half-destroyed sidebar.
    disconnect(&model_, nullptr, this, nullptr);
    disconnect(&model_.deletionArea(), nullptr, this, nullptr);
    disconnect(&model_.sheets(), nullptr, this, nullptr);
    // Left to the base class, these children would be destroyed after this class's members are
    // gone. A QPointer is null once its dialog has been deleted, and deleting null does nothing.
    delete renameSheet_.data();
    delete deleteConfirmation_.data();
}

QString ProjectSidebar::deleteTitle(const QString& project) {
    return QStringLiteral("Delete %1?").arg(project);
}

// Read when a menu is built, to grey out Rename and Delete. A pause that begins later is caught
// for a rename by submitRename().
bool ProjectSidebar::projectActionsBlocked() const {
    return model_.selection().detailHasUnsavedChanges() || model_.changesArePaused();
}

QMenu* ProjectSidebar::contextMenuFor(const QModelIndex& row) {
    const auto item = rows_->itemAt(row.row());
    if (!item || item->kind != SidebarItem::Kind::project)
        return nullptr;
    // A copy, because the menu's actions can fire after the rows have been rebuilt.
    const std::string project = item->name;
    auto* menu = new QMenu(list_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (exportItems_)
        exportItems_(*menu, project);
    // The project named "shared" can be neither renamed nor deleted from here, so its menu holds
    // export items or nothing.
    if (project != "shared") {
        if (!menu->isEmpty())
            menu->addSeparator();
        QAction* rename = menu->addAction(QStringLiteral("Rename\u2026"));
        QAction* remove = menu->addAction(QStringLiteral("Delete\u2026"));
        rename->setEnabled(!projectActionsBlocked());
        remove->setEnabled(!projectActionsBlocked());
        connect(rename, &QAction::triggered, this, [this, project] { this->rename(project); });
        connect(remove, &QAction::triggered, this, [this, project] { confirmDelete(project); });
    }
    // Reached for "shared" when no export items were added. Callers get null instead of an empty
    // popup, and the unused menu has to be deleted by hand because it will not be opened and
    // closed.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void ProjectSidebar::rename(const std::string& project) {
    if (renameSheet_)
        return;
    // Holds the old name while the sheet is up. submitRename() gets just the new text from the
    // sheet and takes the old name from here.
    renaming_ = project;
    auto* sheet = new NameSheet(
        QStringLiteral("Rename Project"), QStringLiteral("Rename"), QString::fromStdString(project),
        [this](const QString& text) { return submitRename(text); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    new SheetMarker(model_.sheets(), SheetMarker::Kind::overDetail, sheet);
    // finished comes for a rename as well as for a cancel, so no old name is left behind in either
    // case.
    connect(sheet, &QDialog::finished, this, [this] { renaming_.reset(); });
    renameSheet_ = sheet;
    sheet->open();
}

// Follows the sheet's contract: a returned message keeps the sheet open and shows it, nullopt
// closes it. Changes may have been paused since the sheet opened, so that is checked again at this
// point.
std::optional<QString> ProjectSidebar::submitRename(const QString& text) {
    if (model_.changesArePaused()) {
        return QString::fromStdString(waitingForSyncMessage());
    }
    if (!renaming_)
        return std::nullopt;
    // The sheet closes first; the model reports any failure as the window's alert.
    QTimer::singleShot(
        0, &model_,
        [model = QPointer<AppModel>(&model_), from = *renaming_, to = text.toStdString()] {
            // The lambda carries copies of both names: closing the sheet resets renaming_ before
            // the timer fires. The QPointer covers a model that is gone by then.
            if (model)
                model->editingArea().renameProject(from, to);
        });
    return std::nullopt;
}

void ProjectSidebar::confirmDelete(const std::string& project) {
    if (deleteConfirmation_)
        return;
    const QString name = QString::fromStdString(project);
    // A project without an entry in the counts is taken to hold 0 secrets, and the button's text
    // is built from that number.
    const auto found = model_.library().countsByProject().find(project);
    const int count = found == model_.library().countsByProject().end() ? 0 : found->second;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    kit::setAlertIcon(box, QMessageBox::Warning);
    box->setWindowTitle(deleteTitle(name));
    box->setText(deleteTitle(name));
    box->setInformativeText(
        QStringLiteral("They stay in Recently Deleted until you remove them there."));
    QPushButton* remove =
        box->addButton(ListTexts::deleteProjectAction(name, count), QMessageBox::DestructiveRole);
    kit::CorvoButtonStyle::apply(remove, kit::CorvoButtonStyle::Role::destructive);
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    // Cancel answers both Return and Escape, so deleting takes a deliberate choice of the other
    // button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    keepNamesShort(box);
    kit::readInScreenOrder(box);
    kit::giveButtonsRoles(box);
    // The project is captured by value, since the reference passed in may not outlive this call.
    // Without a handler from setDeleteProject(), the click just closes the box.
    connect(remove, &QPushButton::clicked, this, [this, project] {
        if (deleteProject_)
            deleteProject_(project);
    });
    deleteConfirmation_ = box;
    box->open();
}

bool ProjectSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (openRowMenu(list_, watched, event,
                    [this](const QModelIndex& row) { return contextMenuFor(row); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Copies the model's selection to the list. The row is -1 both when the model has no selection and
// when the selected item has no row at present; the list then shows nothing selected while the
// model keeps what it holds.
void ProjectSidebar::showSelection() {
    showing_ = true;
    const auto item = model_.selection().sidebarSelection();
    const int row = item ? rows_->rowOf(*item) : -1;
    if (row < 0) {
        list_->selectionModel()->clearSelection();
        // The current index is cleared along with the selection. Otherwise a click on that same
        // row later would be no change of the current index, and choose() would not run.
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        list_->selectionModel()->setCurrentIndex(rows_->index(row),
                                                 QItemSelectionModel::ClearAndSelect);
    }
    showing_ = false;
}

// Takes the user's move in the list to the model, or undoes it in the list when the move can't be
// made now.
void ProjectSidebar::choose(const QModelIndex& index) {
    if (showing_)
        return;
    const auto item = rows_->itemAt(index.row());
    if (!item) {
        // A header takes no selection: keep what the model holds.
        showSelection();
        return;
    }
    // With unsaved changes, a move to a different item is parked in the model as pending
    // navigation and the list jumps back to the old row. For example, with A shown and edited, a
    // click on B leaves A selected and B pending. Choosing A itself again is let through.
    if (model_.selection().detailHasUnsavedChanges() &&
        item != model_.selection().sidebarSelection()) {
        model_.selection().setPendingNavigation(Navigation::sidebar(item));
        showSelection();
        return;
    }
    model_.selection().setSidebarSelection(item);
}

// The button has one gate, canShowNewProjectSheet(), but the tip gives a reason for unsaved
// changes alone. When something else closes the gate, the button is disabled without an
// explanation.
void ProjectSidebar::updateFooter() {
    newProject_->setEnabled(model_.canShowNewProjectSheet());
    kit::HoverTip::set(newProject_, QStringLiteral("New project"),
                       model_.selection().detailHasUnsavedChanges()
                           ? QStringLiteral("Save or revert your changes first")
                           : QString());
}

} // namespace orrindel
