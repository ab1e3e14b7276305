#include "app/deleting/DeletionModel.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/SecretDetail.h"
#include "app/loading/LibraryModel.h"
#include "app/main/DetailColumn.h"
#include "app/main/MainWindow.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/main/SecretList.h"
#include "app/main/UndoBanner.h"
#include "app/selection/SelectionModel.h"
#include "kit/CopyButton.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/MainWindowOnDisplay.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// Names as long as the name rules allow (they set no limit), made of the widest characters
// they allow, and a file name in wide characters.
struct LongNames {
    const char* what;
    std::string project;
    std::string secret;
};

void PrintTo(const LongNames& names, std::ostream* out) {
    *out << names.what;
}

const LongNames cases[] = {
    {"66 characters in a 40-character project", std::string(40, 'w'), std::string(66, 'W')},
    {"200 characters in a 120-character project", std::string(120, 'm'), std::string(200, 'M')},
};

// Wide characters, as many as it takes to be too long for any pane.
std::string wideFileName() {
    std::string name;
    for (int i = 0; i < 6; ++i)
        name += "\u6a5f\u5bc6\u306e\u8a3c\u660e\u66f8\u30d5\u30a1\u30a4\u30eb\u3092\u4fdd"
                "\u5b58\u3057\u305f\u3068\u3053\u308d\u3067\u3059";
    return name + ".p12";
}
// The main window at its default size, showing one secret.
class LongNamesLayout : public MainWindowOnDisplay,
                        public ::testing::WithParamInterface<LongNames> {
  protected:
    void open(const std::string& id) {
        setupDoneBefore();
        loadedModel();
        showMainWindow();
        const auto slash = id.find('/');
        model->selection().setSidebarSelection(SidebarItem::project(id.substr(0, slash)));
        model->selection().setSelectedSecretIDs({id});
        settle();
    }
    SecretDetail* pane() const { return qobject_cast<SecretDetail*>(window->detail()->pane()); }

    // Every control on screen lies within the window: none pushed out to the side, and none
    // below it except inside a pane that scrolls.
    void expectEverythingInside(const std::string& state) const {
        const QRect inside = window->rect();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            const bool control =
                qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                qobject_cast<QLineEdit*>(widget) || qobject_cast<QLabel*>(widget) ||
                qobject_cast<QAbstractScrollArea*>(widget);
            if (!control)
                continue;
            const QRect at(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
            const std::string name = std::string(widget->metaObject()->className()) + " \"" +
                                     widget->accessibleName().left(40).toStdString() + "\" (" +
                                     state + ")";
            EXPECT_GE(at.left(), inside.left()) << name;
            EXPECT_LE(at.right(), inside.right()) << name << " ends at " << at.right();
            if (!scrolls(widget)) {
                EXPECT_LE(at.bottom(), inside.bottom()) << name;
            }
        }
    }
    static bool scrolls(QWidget* widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up);
                area && area->widget() && area->widget()->isAncestorOf(widget))
                return true;
        return false;
    }
    // A label too narrow for its text shows it shortened, and gives the whole of it to the
    // tooltip and a screen reader.
    static void expectElided(const QLabel* label, const QString& full, const char* what) {
        ASSERT_TRUE(label) << what;
        EXPECT_TRUE(label->isVisible()) << what;
        EXPECT_NE(label->text(), full)
            << what << " is not shortened: " << label->width() << " wide";
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << what << " shows no ellipsis";
        for (const QString& line : label->text().split(QChar(u'\n')))
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->width()) << what;
        EXPECT_EQ(label->toolTip(), full) << what;
        EXPECT_EQ(label->accessibleName(), full) << what;
    }
};

TEST_P(LongNamesLayout, AViewedSecretKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    addProject(names.project);
    SecretMetadata metadata;
    metadata.tags = {{"a-tag-of-thirty-two-characters-x"}};
    metadata.note = "A note.";
    metadata.added = Date::fromUnix(1'700'000'000);
    metadata.modified = Date::fromUnix(1'710'000'000);
    memory->addSecret({names.project, names.secret, toBytes("value"), metadata});
    open(names.project + "/" + names.secret);
    ASSERT_TRUE(pane());
    expectEverythingInside("viewing");
    expectElided(pane()->nameLabel(), QString::fromStdString(names.secret), "the pane's title");
    expectElided(window->secretList()->titleLabel(), QString::fromStdString(names.project),
                 "the list's title");
    const std::vector<QWidget*> controls{pane()->revealButton(), pane()->copyButton(),
                                         pane()->projectPicker(), pane()->addedLabel(),
                                         pane()->modifiedLabel()};
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isVisible() && !control->visibleRegion().isEmpty())
            << control->metaObject()->className() << " " << control->accessibleName().toStdString()
            << " " << control->isVisible();
    auto* picker = static_cast<ProjectPicker*>(pane()->projectPicker());
    EXPECT_EQ(picker->currentText(), QString::fromStdString(names.project));
    EXPECT_TRUE(picker->shownText().endsWith(QChar(0x2026))) << picker->shownText().toStdString();

    pane()->beginEditing();
    settle();
    expectEverythingInside("editing");
    EXPECT_EQ(pane()->nameField()->text(), QString::fromStdString(names.secret));
}

TEST_P(LongNamesLayout, AFileSecretWithAWideFileNameKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    if (!projectExists(names.project))
        addProject(names.project);
    SecretMetadata metadata;
    metadata.kind = SecretKind::file;
    metadata.filename = wideFileName();
    metadata.byteCount = 10;
    memory->addSecret({names.project, names.secret, toBytes("file bytes"), metadata});
    open(names.project + "/" + names.secret);
    ASSERT_TRUE(pane());
    expectEverythingInside("a file secret");
    expectElided(pane()->fileNameLabel(), QString::fromStdString(wideFileName()), "the file name");
    pane()->beginEditing();
    settle();
    expectEverythingInside("a file secret, editing");
}

TEST_P(LongNamesLayout, ADeletedSecretKeepsEveryControlInTheWindow) {
    const LongNames& names = GetParam();
    addSecret(names.project, names.secret);
    open(names.project + "/" + names.secret);
    model->deletionArea().deleteSecret(summary(names.project + "/" + names.secret));
    settle();
    ASSERT_TRUE(window->undoBanner()->isVisible());
    expectEverythingInside("the undo banner up");
    const QString message = QStringLiteral("Deleted %1.").arg(QString::fromStdString(names.secret));
    expectElided(window->undoBanner()->messageLabel(), message, "the undo banner's message");

    model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
    settle();
    RecentlyDeletedView* trash = window->recentlyDeleted();
    ASSERT_TRUE(trash);
    ASSERT_EQ(model->library().trashEntries().size(), 1u);
    trash->select(model->deletionArea().trashRows().front().id);
    settle();
    ASSERT_TRUE(window->detail()->trashItem());
    expectEverythingInside("Recently Deleted");
    const auto titles = window->detail()->trashItem()->findChildren<QLabel*>();
    ASSERT_FALSE(titles.isEmpty());
    expectElided(titles.front(), QString::fromStdString(names.secret), "the item's title");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNamesLayout, ::testing::ValuesIn(cases),
                         [](const auto& info) {
                             return std::to_string(info.param.secret.size()) + "Characters";
                         });

} // namespace
} // namespace orrindel::testing
