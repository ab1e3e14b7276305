// Drags out of the secret list and the sidebar, and drops onto them, by handing the lists'
// drop handlers the data a drag carries.

#include "app/loading/LibraryModel.h"
#include "app/main/ProjectSidebar.h"
#include "app/main/SidebarListModel.h"
#include "app/moving/DragPayload.h"
#include "app/moving/MovingModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "tests/app/main/MainWindowJourneys.h"

#include <QMimeData>

namespace orrindel::testing {
namespace {

// Takes a drag from a list model as the data it carries, hands that data to a drop handler, and
// checks what the store and the lists then hold. No pointer moves: mimeData stands for the start
// of a drag and dropMimeData for its end. The two are tied by the model's drag recorder, so a drop
// counts only when its payload was recorded as the drag started and comes in the private type. The
// tests fill the store before the first window() call, and choose a project before they refer to
// secrets by row.
class DragAndDropTest : public MainWindowJourney {
  protected:
    SidebarListModel* sidebar() { return window().sidebar()->rows(); }
    SecretListModel* secrets() { return window().secretList()->rows(); }
    // Finds the row by its shown text and takes the first match. When none matches, the test is
    // marked failed but goes on with an invalid index, which as a drop's parent means the list
    // itself and no row in it.
    QModelIndex sidebarRow(const QString& text) {
        for (int row = 0; row < sidebar()->rowCount(); ++row)
            if (sidebar()->index(row).data().toString() == text)
                return sidebar()->index(row);
        ADD_FAILURE() << "no sidebar row " << text.toStdString();
        return {};
    }
    // What a drag of the rows carries; the drag is recorded as it starts.
    std::unique_ptr<QMimeData> dragSecrets(std::initializer_list<int> rows) {
        // The indexes keep the order of the call, so a test can hand over rows out of list order,
        // as {2, 0} does.
        QModelIndexList indexes;
        for (int row : rows)
            indexes << secrets()->index(row);
        // Qt leaves the object to the caller, so it is owned here. It is null when the rows may
        // not be dragged.
        return std::unique_ptr<QMimeData>(secrets()->mimeData(indexes));
    }
    std::unique_ptr<QMimeData> dragProject(const QString& project) {
        return std::unique_ptr<QMimeData>(sidebar()->mimeData({sidebarRow(project)}));
    }
    static std::unique_ptr<QMimeData> text(const QString& text) {
        auto data = std::make_unique<QMimeData>();
        data->setText(text);
        return data;
    }
    // What a drag offers to any program: only the private type, holding the payload.
    static std::string payload(const QMimeData* data) {
        EXPECT_EQ(data->formats(), QStringList{DragPayload::mimeType});
        EXPECT_FALSE(data->hasText());
        // Data without a payload comes out as an empty string, so the comparison in the test fails
        // and nothing is thrown.
        return DragPayload::fromMimeData(data).value_or("");
    }
    // Row and column -1 with a valid parent is how Qt says "on this item", not between two. The
    // events run before returning, so the caller can read the store at once.
    bool dropOn(const QMimeData* data, const QString& row, Qt::DropAction action = Qt::MoveAction) {
        const bool taken = sidebar()->dropMimeData(data, action, -1, -1, sidebarRow(row));
        settle();
        return taken;
    }
    void showProject(const std::string& project) {
        // The secret list shows the chosen project, so the row numbers given to dragSecrets count
        // within it.
        model->selection().setSidebarSelection(SidebarItem::project(project));
        settle();
    }
};

TEST_F(DragAndDropTest, RowsCarryTheirIdsInListOrderAndMoveOntoAProject) {
    for (const char* name : {"A", "B", "C"})
        addSecret("web", name);
    addProject("api");
    window();
    showProject("web");
    // By name, A, B and C are rows 0 to 2, so row 1 is B. One row carries its bare id, several
    // carry a JSON array.
    auto one = dragSecrets({1});
    ASSERT_TRUE(one);
    EXPECT_EQ(payload(one.get()), "orrindel-secret:web/B");
    // Rows given as 2 then 0 come out as A then C: the list's order counts, not the order of the
    // selection.
    auto two = dragSecrets({2, 0});
    EXPECT_EQ(payload(two.get()), R"(orrindel-secrets:["web/A","web/C"])");
    EXPECT_TRUE(model->movingArea().dragRecorder().holdsDrag());

    EXPECT_TRUE(dropOn(two.get(), "api"));
    EXPECT_EQ(storedNames("api"), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(storedNames("web"), std::vector<std::string>{"B"});
}

TEST_F(DragAndDropTest, TheCopyActionCopiesAndATagDropTags) {
    addSecret("web", "A");
    addSecret("web", "B", {"prod"});
    addProject("api");
    window();
    showProject("web");
    auto drag = dragSecrets({0});
    EXPECT_TRUE(dropOn(drag.get(), "api", Qt::CopyAction));
    EXPECT_EQ(storedNames("api"), std::vector<std::string>{"A"});
    EXPECT_EQ(storedNames("web"), (std::vector<std::string>{"A", "B"}));

    drag = dragSecrets({0});
    // The action is the default move, yet on a tag's row the secret stays in its project and gains
    // the tag.
    EXPECT_TRUE(dropOn(drag.get(), "prod"));
    EXPECT_EQ(memory->secret("web", "A")->metadata.tags,
              (std::optional<std::vector<std::string>>({"prod"})));
}

TEST_F(DragAndDropTest, OutsideTextIsRefusedWithoutTouchingTheStore) {
    addSecret("web", "A");
    addProject("api");
    window();
    // Clears what the set-up and the first load counted, so that the zero at the end speaks for
    // the drops alone.
    store->resetCounts();
    // The first two have the exact form of real payloads and the third has none; the form alone
    // gets no drop accepted.
    for (const QString& dropped :
         {QStringLiteral("orrindel-secret:web/A"), QStringLiteral("orrindel-project:web"),
          QStringLiteral("hello")}) {
        auto data = text(dropped);
        EXPECT_FALSE(dropOn(data.get(), "api")) << dropped.toStdString();
        // The private type with a payload this application never recorded is refused too.
        std::unique_ptr<QMimeData> forged(DragPayload::toMimeData(dropped.toStdString()));
        EXPECT_FALSE(dropOn(forged.get(), "api")) << dropped.toStdString();
    }
    // A plain-text payload that was recorded is still refused: only the private type counts.
    showProject("web");
    auto drag = dragSecrets({0});
    auto plain = text(QString::fromStdString(DragPayload::fromMimeData(drag.get()).value_or("")));
    // Views ask canDropMimeData while the pointer hovers and call dropMimeData at the release, so
    // both have to refuse.
    EXPECT_FALSE(
        sidebar()->canDropMimeData(plain.get(), Qt::MoveAction, -1, -1, sidebarRow("api")));
    EXPECT_FALSE(dropOn(plain.get(), "api"));
    EXPECT_EQ(store->writes(), 0);
    EXPECT_EQ(storedNames("web"), std::vector<std::string>{"A"});
}

TEST_F(DragAndDropTest, ProjectsAreDraggedIntoTheirOrderAndSharedStaysFirst) {
    for (const char* name : {"a", "b", "c"})
        addProject(name);
    window();
    // "shared" is there without being added. The positions below rest on this order, so the test
    // stops here if it differs.
    ASSERT_EQ(model->library().projects(), (std::vector<std::string>{"shared", "a", "b", "c"}));
    // The flag keeps a view from starting the drag; mimeData refuses as well if it is asked
    // anyway.
    EXPECT_FALSE(sidebar()->flags(sidebarRow("shared")) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(sidebar()->mimeData({sidebarRow("shared")}), nullptr);

    auto drag = dragProject("a");
    ASSERT_TRUE(drag);
    EXPECT_EQ(payload(drag.get()), "orrindel-project:a");
    // Dropped on a project further down, the dragged one lands behind it: "a" on "c" gives b, c,
    // a.
    EXPECT_TRUE(dropOn(drag.get(), "c"));
    EXPECT_EQ(model->library().projects(), (std::vector<std::string>{"shared", "b", "c", "a"}));

    // Between rows: before "b", which stands at list row 2.
    drag = dragProject("a");
    // With an invalid parent the row is the place to insert at. List rows count the "Projects"
    // header too, so "b" is list row 2 but index 1 in projects().
    EXPECT_TRUE(sidebar()->dropMimeData(drag.get(), Qt::MoveAction, sidebarRow("b").row(), 0,
                                        QModelIndex()));
    settle();
    EXPECT_EQ(model->library().projects(), (std::vector<std::string>{"shared", "a", "b", "c"}));
    // Above "shared" it lands right after it; "shared" itself never moves.
    drag = dragProject("c");
    EXPECT_TRUE(sidebar()->dropMimeData(drag.get(), Qt::MoveAction, sidebarRow("shared").row(), 0,
                                        QModelIndex()));
    settle();
    EXPECT_EQ(model->library().projects(), (std::vector<std::string>{"shared", "c", "a", "b"}));
    drag = dragProject("c");
    EXPECT_FALSE(dropOn(drag.get(), "c"));
    drag = dragProject("c");
    EXPECT_FALSE(sidebar()->dropMimeData(drag.get(), Qt::MoveAction, 0, 0, QModelIndex()))
        << "the header row is no place among the projects";
}

TEST_F(DragAndDropTest, NothingIsDraggedOrDroppedWhilePaused) {
    addSecret("web", "A");
    addProject("api");
    window();
    showProject("web");
    // The drag starts before the pause, so it is recorded, and the refusal below comes from the
    // pause and not from an unknown payload.
    auto drag = dragSecrets({0});
    model->onboardingArea().setAwaitingSync(true);
    settle();
    EXPECT_FALSE(secrets()->flags(secrets()->index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(secrets()->mimeData({secrets()->index(0)}), nullptr);
    EXPECT_FALSE(sidebar()->flags(sidebarRow("web")) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(sidebar()->canDropMimeData(drag.get(), Qt::MoveAction, -1, -1, sidebarRow("api")));
    EXPECT_FALSE(dropOn(drag.get(), "api"));
    EXPECT_TRUE(model->movingArea().dragRecorder().holdsDrag())
        << "a refused drop while paused uses nothing";
    EXPECT_FALSE(model->alert());
}

TEST_F(DragAndDropTest, UnsavedEditsKeepRowsFromBeingDragged) {
    addSecret("web", "A");
    window();
    showProject("web");
    model->selection().setDetailHasUnsavedChanges(true);
    EXPECT_EQ(secrets()->mimeData({secrets()->index(0)}), nullptr);
}

TEST_F(DragAndDropTest, InManualOrderARowDroppedInTheListTakesItsPlace) {
    for (const char* name : {"A", "B", "C"})
        addSecret("web", name);
    // Set before the window is made, so the first load already finds the manual order.
    memory->setProjectMetadata({.sort = SecretSort{SecretSort::Key::manual, true}}, "web");
    window();
    showProject("web");
    // In Qt the invalid index stands for the list itself; its drop flag is what lets a view offer
    // the places between rows.
    ASSERT_TRUE(secrets()->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    auto drag = dragSecrets({0});
    // Row 3 is one past the last of three, so A goes to the end.
    EXPECT_TRUE(secrets()->dropMimeData(drag.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    settle();
    std::vector<std::string> order;
    for (const auto& s : secrets()->summaries())
        order.push_back(s.name);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "A"}));

    // Several rows are no reorder; sorted by name, nothing is dropped in the list at all.
    drag = dragSecrets({0, 1});
    EXPECT_FALSE(secrets()->dropMimeData(drag.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    // Written straight into the store, so the model learns of it through the reload.
    memory->setProjectMetadata({.sort = SecretSort{SecretSort::Key::name, true}}, "web");
    model->reload();
    settle();
    EXPECT_FALSE(secrets()->flags(QModelIndex()) & Qt::ItemIsDropEnabled);
}

} // namespace
} // namespace orrindel::testing
