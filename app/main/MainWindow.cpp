#include "app/main/MainWindow.h"

#include "app/common/FocusReturn.h"
#include "app/common/OnScreen.h"
#include "app/common/OpenBackupSettingsButton.h"
#include "app/common/SheetMarker.h"
#include "app/deleting/DeletionModel.h"
#include "app/editor/SecretDetail.h"
#include "app/main/BackupWarningBar.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListHeader.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/UndoBanner.h"
#include "app/main/WindowUndo.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/GetStartedSection.h"
#include "app/onboarding/views/SyncWaitBar.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/PlainWidgetAccessible.h"
#include "kit/PromptLineEdit.h"
#include "kit/SemanticColor.h"
#include "kit/SidebarFooter.h"
#include "kit/Symbol.h"
#include "kit/TabOrder.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace orrindel {

MainWindow::MainWindow(AppModel& model, DetailFactory detail, QWidget* parent)
    : QWidget(parent), model_(model), search_(new kit::PromptLineEdit(this)),
      backupButton_(new OpenBackupSettingsButton(model, {})),
      backupBar_(new BackupWarningBar(backupButton_)), sidebar_(new ProjectSidebar(model)),
      list_(new SecretList(model)),
      detail_(new DetailColumn(
          model, detail ? std::move(detail) : [&model](const SecretSummary& s) {
              return static_cast<QWidget*>(new SecretDetail(model, s));
          })) {
    setMinimumSize(860, 500);

    // The Get Started checklist sits above the sidebar's projects.
    getStarted_ = new GetStartedSection(model, {});
    static_cast<QVBoxLayout*>(sidebar_->layout())->insertWidget(0, getStarted_);

    // Its prompt repeats its name, so a screen reader is not told it again as a description.
    search_->setPrompt(QStringLiteral("Search All Projects"));
    search_->setAccessibleName(QStringLiteral("Search All Projects"));
    search_->setClearButtonEnabled(true);
    searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    connect(searchIcon_, &QAction::triggered, search_, [this] { search_->setFocus(); });
    // The icons are named on their buttons; the icon's action keeps no text, which would be its
    // tooltip and so its description as well. The clear button comes without a name.
    for (auto* button : search_->findChildren<QToolButton*>())
        button->setAccessibleName(button->defaultAction() == searchIcon_ ? QStringLiteral("Search")
                                                                         : QStringLiteral("Clear"));
    search_->installEventFilter(this);
    updateSymbols();
    search_->setText(QString::fromStdString(model_.selection().search()));
    // Any change of the field counts, typed or set through the accessibility interface; a text
    // the model already holds (the field following the model) is not written back.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.toStdString() != model_.selection().search())
            model_.selection().setSearch(text.toStdString());
    });
    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QAction::triggered, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    addAction(find);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 8, 10, 8);
    top->addStretch(1);
    search_->setMinimumWidth(240);
    top->addWidget(search_);

    // The list column, with the undo banner floating at its foot.
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    middle_ = new QStackedWidget;
    middle_->addWidget(list_);
    columnLayout->addWidget(middle_);
    undoBanner_ = new UndoBanner(model_, column);

    kit::installPlainWidgetAccessibility();
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(sidebar_);
    split->addWidget(column);
    split->addWidget(detail_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 0);
    split->setStretchFactor(2, 1);
    split->setSizes({220, 320, 500});
    // What dragging each handle resizes.
    split->handle(1)->setAccessibleName(QStringLiteral("Sidebar width"));
    split->handle(2)->setAccessibleName(QStringLiteral("List column width"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(backupBar_);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    connect(&model_, &AppModel::changed, this, [this](AppModel::Field field) {
        using F = AppModel::Field;
        if (field == F::backups)
            backupBar_->follow(model_.backups());
    });
    // The sheet comes up once the model has finished deciding whether it may; its marker would
    // otherwise count against its own opening.
    connect(&model_.sheets(), &SheetsModel::showingNewProjectChanged, this, [this] {
        // What has the keyboard now, before New Project turns itself off for the sheet.
        QPointer<QWidget> had = window()->focusWidget();
        QTimer::singleShot(0, this, [this, had] { followNewProject(had); });
    });
    connect(&model_.selection(), &SelectionModel::showsRecentlyDeletedChanged, this,
            &MainWindow::followRecentlyDeleted);
    connect(&model_.selection(), &SelectionModel::searchChanged, this, [this] {
        if (search_->text().toStdString() != model_.selection().search())
            search_->setText(QString::fromStdString(model_.selection().search()));
    });
    connect(&model_.onboardingArea(), &OnboardingModel::awaitingSyncChanged, this,
            &MainWindow::updateBars);
    // When what had the keyboard goes, the list column takes it back.
    connect(detail_, &DetailColumn::focusLeft, this, &MainWindow::focusListColumn);
    connect(undoBanner_, &UndoBanner::focusLeft, this, &MainWindow::focusListColumn);
    updateBars();
    followRecentlyDeleted();
    backupBar_->follow(model_.backups());
    followNewProject();
    connectHooks();
    undo_ = new WindowUndo(model_, this);
    orderTabStops();
}

void MainWindow::orderTabStops() {
    // Top to bottom, then left to right: the bars and the search field over the columns, then
    // the sidebar (Get Started above the projects), the list column from its header down to the
    // undo banner at its foot, and the detail.
    kit::orderTabStops({syncBar_, backupBar_, search_, getStarted_, sidebar_, list_->sortButton(),
                        list_->addSecretButton(), list_->header(), list_, middle_, undoBanner_,
                        detail_, this});
}

bool MainWindow::focusNextPrevChild(bool next) {
    // Parts rebuilt since (Get Started's rows, the tag chips, the detail) joined the Tab order at
    // its end; they go back to their place before the focus moves.
    orderTabStops();
    return QWidget::focusNextPrevChild(next);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the search field clears it, before any window shortcut sees the key.
    const bool escape =
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
    if (watched == search_ && escape && !search_->text().isEmpty()) {
        if (event->type() == QEvent::KeyPress)
            search_->clear();
        event->accept();
        return true;
    }
    // Down goes on into the results, as in this desktop's search fields.
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && list_->enterFromSearch())
        return true;
    return QWidget::eventFilter(watched, event);
}

MainWindow::~MainWindow() {
    delete newProject_.data();
}

RecentlyDeletedView* MainWindow::recentlyDeleted() const {
    return recentlyDeleted_;
}

void MainWindow::setRecentlyDeletedMade(std::function<void(RecentlyDeletedView*)> made) {
    recentlyDeletedMade_ = std::move(made);
    if (recentlyDeleted_ && recentlyDeletedMade_)
        recentlyDeletedMade_(recentlyDeleted_);
}

void MainWindow::followRecentlyDeleted() {
    if (!model_.selection().showsRecentlyDeleted()) {
        middle_->setCurrentWidget(list_);
        delete recentlyDeleted_.data();
        return;
    }
    // Made afresh each time it is chosen, so it starts with nothing selected.
    if (!recentlyDeleted_) {
        recentlyDeleted_ = new RecentlyDeletedView(model_);
        middle_->addWidget(recentlyDeleted_);
        // The sidebar, where Recently Deleted is chosen.
        connect(recentlyDeleted_, &RecentlyDeletedView::emptiedWithFocus, sidebar_->list(),
                [this] { sidebar_->list()->setFocus(Qt::OtherFocusReason); });
        detail_->followRecentlyDeleted(recentlyDeleted_);
        if (recentlyDeletedMade_)
            recentlyDeletedMade_(recentlyDeleted_);
    }
    middle_->setCurrentWidget(recentlyDeleted_);
    undoBanner_->raise();
}

void MainWindow::focusListColumn() {
    // Over Recently Deleted, whose rows an undo may empty: the sidebar, where it is chosen.
    if (recentlyDeleted_)
        sidebar_->list()->setFocus(Qt::OtherFocusReason);
    else
        list_->takeFocus();
}

void MainWindow::connectHooks() {
    // Both run once their confirmation or menu has gone; the model asks about name clashes.
    auto later = [this](std::function<void(AppModel&)> call) {
        QTimer::singleShot(0, &model_, [model = QPointer<AppModel>(&model_), call] {
            if (model)
                call(*model);
        });
    };
    sidebar_->setDeleteProject([later](const std::string& project) {
        later([project](AppModel& model) { model.deletionArea().deleteProject(project); });
    });
    list_->setMoveRequest(
        [later](const std::vector<SecretSummary>& secrets, const std::string& project) {
            later([secrets, project](AppModel& model) {
                model.movingArea().requestMoveOrCopy(secrets, project, false, std::nullopt,
                                                     std::nullopt, false);
            });
        });
}

void MainWindow::setOpenSettings(std::function<void()> openSettings) {
    backupButton_->setOpenSettings(openSettings);
    getStarted_->setOpenSettings(std::move(openSettings));
}

void MainWindow::updateSymbols() {
    searchIcon_->setIcon(kit::symbolPixmap(QStringLiteral("magnifyingglass"), 16,
                                           kit::SemanticColor::secondary(palette()),
                                           devicePixelRatioF()));
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        updateSymbols();
    QWidget::changeEvent(event);
}

void MainWindow::updateBars() {
    if (model_.onboardingArea().awaitingSync())
        madeSyncBar()->setVisible(true);
    else if (syncBar_)
        syncBar_->setVisible(false);
}

QWidget* MainWindow::syncBar() {
    return madeSyncBar();
}

SyncWaitBar* MainWindow::madeSyncBar() {
    // Made when first needed, above the other bars: most starts of the application never wait
    // for secrets, and the window appears sooner without it.
    if (!syncBar_) {
        syncBar_ = new SyncWaitBar(model_);
        syncBar_->setVisible(false);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, syncBar_);
        orderTabStops();
    }
    return syncBar_;
}

void MainWindow::followNewProject(QWidget* had, bool onScreen) {
    if (!model_.sheets().showingNewProject()) {
        if (newProject_)
            newProject_->close();
        return;
    }
    if (newProject_)
        return;
    // Centred over the window where the window manager puts it, not where it was asked for.
    if (!onScreen && !isOnScreen(*this)) {
        whenOnScreen(this, [this, had = QPointer<QWidget>(had)] { followNewProject(had, true); });
        return;
    }
    // Each sheet starts with an empty field.
    auto* sheet = new NameSheet(
        QStringLiteral("New Project"), QStringLiteral("Create"), QString(),
        [this](const QString& text) -> std::optional<QString> {
            const auto message = model_.createProjectFromSheet(text.toStdString());
            if (!message)
                return std::nullopt;
            return QString::fromStdString(*message);
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    auto* typed = new SheetMarker(model_.sheets(), SheetMarker::Kind::typedInput, sheet);
    new SheetMarker(model_.sheets(), SheetMarker::Kind::overDetail, sheet);
    connect(sheet->field(), &QLineEdit::textChanged, typed,
            [typed](const QString& text) { typed->setPresent(!text.isEmpty()); });
    connect(sheet, &QDialog::finished, this, [this] {
        if (model_.sheets().showingNewProject())
            model_.sheets().setShowingNewProject(false);
    });
    newProject_ = sheet;
    returnFocusAfter(sheet, had);
    sheet->open();
}

} // namespace orrindel
