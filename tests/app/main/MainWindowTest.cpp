// Journeys through the main window on the offscreen platform, over the in-memory store and the
// fake services; each checks what the window shows and what the model and store then hold.

#include "app/main/MainWindow.h"
#include "app/main/DetailColumn.h"
#include "app/main/ListTexts.h"
#include "app/main/NameSheet.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SecretList.h"
#include "app/main/SecretListModel.h"
#include "app/main/SidebarListModel.h"
#include "kit/EmptyState.h"
#include "kit/SidebarFooter.h"
#include "tests/app/support/ModelFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace orrindel {
namespace {

class MainWindowTest : public testing::ModelFixture {
  protected:
    MainWindowTest() { setupDoneBefore(); }
    MainWindow& window() {
        if (!window_) {
            window_ = std::make_unique<MainWindow>(loadedModel());
            window_->resize(1040, 680);
            window_->show();
        }
        return *window_;
    }
    QStringList sidebarTexts() {
        QStringList texts;
        auto* rows = window().sidebar()->rows();
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row).data().toString();
        return texts;
    }
    QStringList listedNames() {
        QStringList names;
        for (const auto& summary : window().secretList()->rows()->summaries())
            names << QString::fromStdString(summary.name);
        return names;
    }
    void selectRows(std::initializer_list<int> rows) {
        auto* list = window().secretList()->list();
        QItemSelection selection;
        for (int row : rows)
            selection.select(list->model()->index(row, 0), list->model()->index(row, 0));
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    void typeSearch(const QString& text) {
        auto* field = window().searchField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, EmptyStartShowsSharedAndNothingSelected) {
    EXPECT_EQ(sidebarTexts(), (QStringList{"Projects", "shared", "Recently Deleted"}));
    EXPECT_EQ(window().sidebar()->newProjectButton()->text(), "New Project");
    EXPECT_TRUE(window().sidebar()->newProjectButton()->isEnabled());
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "shared");
    EXPECT_EQ(window().secretList()->subtitleLabel()->text(), "0 secrets");
    auto* empty = window().secretList()->emptyState();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), "No Secrets");
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), "New Secret");
    EXPECT_TRUE(empty->actionButton()->isEnabled());
    EXPECT_EQ(window().detail()->placeholderTitle(), "No Secret Selected");
}

TEST_F(MainWindowTest, ProjectsShowBadgesAndTagsAppearWithTags) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("my-app", "DB_URL");
    addProject("empty");
    EXPECT_EQ(sidebarTexts(), (QStringList{"Projects", "shared", "empty", "my-app", "Tags", "prod",
                                           "Recently Deleted"}));
    auto* rows = window().sidebar()->rows();
    EXPECT_EQ(rows->index(3).data(SidebarListModel::badgeRole).toInt(), 2);
    EXPECT_EQ(rows->index(2).data(SidebarListModel::badgeRole).toInt(), 0);
    EXPECT_EQ(rows->index(1).data(SidebarListModel::symbolRole).toString(), "person.2");
    EXPECT_EQ(rows->index(3).data(SidebarListModel::symbolRole).toString(), "folder");
}

TEST_F(MainWindowTest, ChoosingSidebarRowsNavigatesTheModel) {
    addSecret("my-app", "API_KEY", {"prod"});
    addSecret("other", "TOKEN", {"prod"});
    auto* list = window().sidebar()->list();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(2, 0));
    EXPECT_EQ(model->selectedProject(), std::optional<std::string>("my-app"));
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "my-app");
    EXPECT_EQ(listedNames(), QStringList{"API_KEY"});

    // The arrow keys walk the rows.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(model->selectedProject(), std::optional<std::string>("other"));

    const int tagRow = window().sidebar()->rows()->rowOf(SidebarItem::tag("prod"));
    list->setCurrentIndex(list->model()->index(tagRow, 0));
    EXPECT_EQ(model->selectedTag(), std::optional<std::string>("prod"));
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "#prod");
    EXPECT_EQ(listedNames(), (QStringList{"API_KEY", "TOKEN"}));
    EXPECT_TRUE(
        window().secretList()->rows()->index(0).data(SecretListModel::showsProjectRole).toBool());
}

TEST_F(MainWindowTest, NewProjectSheetCreatesShowsFailuresAndStartsEmpty) {
    QTest::mouseClick(window().sidebar()->newProjectButton(), Qt::LeftButton);
    ASSERT_TRUE(model->showingNewProject());
    QTRY_VERIFY_WITH_TIMEOUT(window().newProjectSheet() != nullptr, 20000);
    NameSheet* sheet = window().newProjectSheet();
    EXPECT_EQ(model->sheetsOverDetail().size(), 1u);
    EXPECT_TRUE(sheet->actionButton()->isEnabled());

    QTest::keyClicks(sheet->field(), "list");
    EXPECT_EQ(model->typedInputSheets().size(), 1u);
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_TRUE(model->showingNewProject());
    ASSERT_EQ(window().newProjectSheet(), sheet);
    EXPECT_FALSE(sheet->failure().isEmpty());
    EXPECT_FALSE(projectExists("list"));

    sheet->field()->clear();
    EXPECT_TRUE(model->typedInputSheets().empty());
    QTest::keyClicks(sheet->field(), "my-app");
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    EXPECT_FALSE(model->showingNewProject());
    EXPECT_TRUE(projectExists("my-app"));
    EXPECT_TRUE(sidebarTexts().contains("my-app"));
    EXPECT_EQ(model->selectedProject(), std::optional<std::string>("my-app"));
    QTRY_VERIFY_WITH_TIMEOUT(window().newProjectSheet() == nullptr, 20000);
    EXPECT_TRUE(model->sheetsOverDetail().empty());
    EXPECT_TRUE(model->typedInputSheets().empty());

    model->requestNewProject();
    QTRY_VERIFY_WITH_TIMEOUT(window().newProjectSheet() != nullptr, 20000);
    EXPECT_EQ(window().newProjectSheet()->field()->text(), "");
    EXPECT_TRUE(window().newProjectSheet()->failure().isEmpty());
    QTest::keyClick(window().newProjectSheet(), Qt::Key_Escape);
    EXPECT_FALSE(model->showingNewProject());
}

TEST_F(MainWindowTest, SearchTitlesRowsAndHidesSort) {
    addSecret("my-app", "API_KEY");
    addSecret("other", "API_URL");
    addSecret("other", "TOKEN");
    window();
    model->setSidebarSelection(SidebarItem::project("my-app"));
    EXPECT_TRUE(window().secretList()->sortButton()->isVisible());

    typeSearch("   ");
    EXPECT_NE(window().secretList()->titleLabel()->text(), "Search");

    typeSearch("api");
    EXPECT_EQ(model->search(), "api");
    EXPECT_EQ(window().secretList()->titleLabel()->text(), "Search");
    EXPECT_EQ(listedNames(), (QStringList{"API_KEY", "API_URL"}));
    EXPECT_EQ(window().secretList()->subtitleLabel()->text(), "2 secrets");
    EXPECT_FALSE(window().secretList()->sortButton()->isVisible());
    EXPECT_TRUE(
        window().secretList()->rows()->index(1).data(SecretListModel::showsProjectRole).toBool());

    typeSearch("zzz");
    ASSERT_NE(window().secretList()->emptyState(), nullptr);
    EXPECT_EQ(window().secretList()->emptyState()->actionButton(), nullptr);
}

TEST_F(MainWindowTest, TwoSelectedRowsShowTheCountAndCopyTheirNames) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    addSecret("shared", "C");
    window();
    selectRows({0, 1});
    EXPECT_EQ(model->selectedSecretIDs(), (std::set<std::string>{"shared/A", "shared/B"}));
    EXPECT_EQ(window().detail()->placeholderTitle(), "2 Secrets Selected");

    QTest::keyClick(window().secretList()->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), std::optional<QString>("A\nB"));
    EXPECT_FALSE(clipboard->concealed());

    selectRows({2});
    EXPECT_EQ(window().detail()->placeholderTitle(), "");
    ASSERT_NE(window().detail()->pane(), nullptr);
    QTest::keyClick(window().secretList()->list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), std::optional<QString>("C"));
    EXPECT_EQ(model->copiedNameID(), std::optional<std::string>("shared/C"));
    scheduler->advance(2);
    EXPECT_EQ(model->copiedNameID(), std::nullopt);
}

TEST_F(MainWindowTest, DeleteKeyAsksToDeleteTheSelection) {
    addSecret("shared", "A");
    addSecret("shared", "B");
    window();
    selectRows({0, 1});
    QTest::keyClick(window().secretList()->list(), Qt::Key_Delete);
    ASSERT_TRUE(model->pendingDelete());
    EXPECT_EQ(model->pendingDelete()->size(), 2u);
    EXPECT_EQ(memory->listProjects().size(), 1u);
}

TEST_F(MainWindowTest, PausedShowsTheSyncBarAndDisablesChanges) {
    window();
    EXPECT_FALSE(window().syncBar()->isVisible());
    model->setAwaitingSync(true);
    EXPECT_TRUE(window().syncBar()->isVisible());
    EXPECT_FALSE(window().sidebar()->newProjectButton()->isEnabled());
    EXPECT_FALSE(window().secretList()->sortButton()->isEnabled());
    ASSERT_NE(window().secretList()->emptyState(), nullptr);
    EXPECT_FALSE(window().secretList()->emptyState()->actionButton()->isEnabled());
}

TEST(ListTextsTest, CountsAndDeleteActionUseTheSingularForOne) {
    EXPECT_EQ(ListTexts::secretCount(0), "0 secrets");
    EXPECT_EQ(ListTexts::secretCount(1), "1 secret");
    EXPECT_EQ(ListTexts::secretCount(12), "12 secrets");
    EXPECT_EQ(ListTexts::deleteProjectAction("my-app", 1), "Delete my-app and its 1 secret");
    EXPECT_EQ(ListTexts::deleteProjectAction("my-app", 2), "Delete my-app and its 2 secrets");
    EXPECT_EQ(ListTexts::sortLabel(SecretSort::Key::added), "Sorted by Date Added");
}

} // namespace
} // namespace orrindel
