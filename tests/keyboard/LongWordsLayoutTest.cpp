// Labels that show a user's path, .gitignore rule or file name, in the application's windows on
// the display, at 1280 by 800: a run of letters longer than a line (no space, "-" or "/" where a
// line could break) never runs out of its label. A label shows such a run shortened in its
// middle, the whole text in its tooltip and its accessible name; the rest of its text wraps.

#include "app/backups/BackupController.h"
#include "app/deleting/DeletionModel.h"
#include "app/editor/AddSecretSheet.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangeRowDelegate.h"
#include "app/filechanges/views/FileChangesListView.h"
#include "app/filechanges/views/FilePreviewSheet.h"
#include "app/main/RecentlyDeletedView.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingPage.h"
#include "app/shell/SettingsTab.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/GitignoreRuleButton.h"
#include "app/transfer/views/ImportSheet.h"
#include "kit/HoverTip.h"
#include "tests/keyboard/Keys.h"
#include "tests/keyboard/LabelTextWidth.h"
#include "tests/keyboard/ScreenPanel.h"
#include "tests/keyboard/TrackedEnv.h"
#include "tests/keyboard/WindowsOnDisplay.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace orrindel::testing {
namespace {

namespace fs = std::filesystem;

// The run of the gallery's long folder names: no space, "-" or "/" in it.
const QString kRun(243, QChar(u'm'));

std::string longFolder(int number) {
    return "customer-" + std::to_string(number) + "-" + kRun.toStdString();
}

QString plain(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(QAccessible::Name) : QString();
}

std::string describe(const QWidget* widget) {
    return std::string(widget->metaObject()->className()) + " \"" +
           widget->accessibleName().left(40).toStdString() + "\"";
}

// Whether the box is made to scroll sideways, as a diff's is: there a whole line can be scrolled
// to.
bool madeToScrollSideways(const QAbstractScrollArea* area) {
    return area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

// Whether the label stands in such a box.
bool inABoxThatScrollsSideways(const QWidget* label) {
    for (const QWidget* up = label->parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<const QScrollArea*>(up);
            area && area->widget() && area->widget()->isAncestorOf(label) &&
            madeToScrollSideways(area))
            return true;
    return false;
}

// The labels to look at: those showing, with text, outside a box made to scroll sideways.
std::vector<QLabel*> shownLabels(QWidget* view) {
    std::vector<QLabel*> labels;
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->isVisible() && label->pixmap().isNull() && !label->text().isEmpty() &&
            !inABoxThatScrollsSideways(label))
            labels.push_back(label);
    return labels;
}

bool runsOut(const QLabel* label) {
    return labelTextWidth(label) > label->contentsRect().width() + 1;
}

class LongWordsLayout;

// A view that shows the run, how it is reached, and how many of its labels show a part of it.
struct LongWordCase {
    const char* what;
    std::function<QWidget*(LongWordsLayout&)> open;
    int labels;
};

void PrintTo(const LongWordCase& c, std::ostream* out) {
    *out << c.what;
}

class LongWordsLayout : public WindowsOnDisplay,
                        public ::testing::WithParamInterface<LongWordCase> {
  public:
    // A repository at `root` that ignores nothing.
    static void repository(const fs::path& root) {
        fs::create_directories(root);
        ASSERT_TRUE(git(root, {QStringLiteral("init"), QStringLiteral("-q")}));
    }

    ExportSheet* exportSheet(const fs::path& file) {
        EXPECT_TRUE(model->exportArea().startExport("web", file));
        auto* sheet = qobject_cast<ExportSheet*>(waitForOpened({main}));
        EXPECT_TRUE(sheet) << "no Export sheet";
        EXPECT_TRUE(eventually([&] {
            return model->exportArea().pendingExport() &&
                   !model->exportArea().pendingExport()->gitChecking;
        })) << "git never answered";
        return sheet;
    }

    // Adds the rule that ignores the .env in `folder` to the .gitignore of the repository at
    // `root`, as the Export sheet's button does, and closes the sheet.
    void addRule(const fs::path& root, const fs::path& folder) {
        repository(root);
        std::ofstream(root / ".gitignore") << "node_modules/\n";
        fs::create_directories(folder);
        ASSERT_TRUE(model->exportArea().startExport("web", folder / ".env"));
        ASSERT_TRUE(eventually([&] { return !model->exportArea().pendingExport()->gitChecking; }));
        model->exportArea().addGitignoreRule();
        ASSERT_TRUE(eventually([&] { return !model->exportArea().pendingExport()->gitChecking; }));
        model->exportArea().cancelExport();
    }

    QWidget* settingsOn(SettingsTab tab) {
        settings->setText(settingsTabKey, rawValue(tab));
        QWidget* window = windows->open("settings");
        EXPECT_TRUE(becomesActive(window));
        return window;
    }

    // Backups on, in a folder of the long name.
    void backupsInALongFolder() {
        const fs::path folder = home() / longFolder(1);
        fs::create_directories(folder);
        const auto result = wait<void>(
            [&](Done<void> d) { controller->turnOn(password, password, folder, std::move(d)); });
        ASSERT_TRUE(result.ok());
    }
};

// The Import sheet of a .env in a folder of the long name: read (its "From" line), or missing (its
// failure names the path).
QWidget* importFromLongFolder(LongWordsLayout& f, bool fileThere) {
    const fs::path folder = f.home() / "code" / longFolder(1);
    fs::create_directories(folder);
    if (fileThere)
        std::ofstream(folder / ".env") << "SERVICE_TOKEN=value\n";
    f.openMain();
    f.model->importArea().setImportProject("web");
    f.model->importArea().setImportFile(folder / ".env");
    f.model->importArea().setShowingImport(true);
    auto* sheet = qobject_cast<ImportSheet*>(f.waitForOpened({f.main}));
    EXPECT_TRUE(sheet) << "no Import sheet";
    EXPECT_TRUE(sheet && eventually([&] {
                    return !(fileThere ? sheet->fromText() : sheet->failureText()).isEmpty();
                }));
    return sheet;
}

const LongWordCase cases[] = {
    {"the Export sheet's notice after adding the rule",
     [](LongWordsLayout& f) -> QWidget* {
         const fs::path folder = f.home() / "code" / longFolder(1);
         f.repository(f.home() / "code");
         fs::create_directories(folder);
         f.openMain();
         ExportSheet* sheet = f.exportSheet(folder / ".env");
         if (!sheet)
             return nullptr;
         EXPECT_TRUE(eventually([&] { return sheet->addRuleButton()->isVisible(); }));
         QTest::mouseClick(sheet->addRuleButton(), Qt::LeftButton);
         EXPECT_TRUE(eventually([&] {
             const auto& session = f.model->exportArea().pendingExport();
             return session && session->notice && !session->gitChecking;
         })) << "no notice";
         return sheet;
     },
     // The notice and the path.
     2},
    {"the Export sheet over a file of a long name",
     [](LongWordsLayout& f) -> QWidget* {
         f.repository(f.home() / "code");
         const fs::path file = f.home() / "code" / (kRun.toStdString() + ".env");
         std::ofstream(file) << "OLD=1\n";
         f.openMain();
         return f.exportSheet(file);
     },
     // The path, the existing file and git's warning.
     3},
    {"the Import sheet from a file in a long folder",
     [](LongWordsLayout& f) -> QWidget* { return importFromLongFolder(f, true); }, 1},
    {"the Import sheet on a missing file in a long folder",
     [](LongWordsLayout& f) -> QWidget* { return importFromLongFolder(f, false); }, 1},
    {"New Secret with a file of a long name",
     [](LongWordsLayout& f) -> QWidget* {
         const fs::path file = f.home() / (kRun.toStdString() + ".pem");
         std::ofstream(file) << "certificate";
         f.openMain();
         f.model->selection().setSidebarSelection(SidebarItem::project("web"));
         f.model->sheets().setShowingAddSecret(true);
         auto* sheet = qobject_cast<AddSecretSheet*>(f.waitForOpened({f.main}));
         EXPECT_TRUE(sheet) << "no New Secret";
         if (!sheet)
             return nullptr;
         sheet->loadFile(QUrl::fromLocalFile(QString::fromStdString(file.string())));
         return sheet;
     },
     1},
    {"a file secret of a long name",
     [](LongWordsLayout& f) -> QWidget* {
         f.addFileSecret("web", "CERT", kRun.toStdString() + ".pem", "certificate");
         f.model->reload();
         f.openMain();
         f.select("web", "CERT");
         return f.main;
     },
     1},
    {"Recently Deleted's file of a long name",
     [](LongWordsLayout& f) -> QWidget* {
         f.addFileSecret("web", "CERT", kRun.toStdString() + ".pem", "certificate");
         f.model->reload();
         f.openMain();
         f.model->deletionArea().deleteSecret(f.summary("web/CERT"));
         f.model->selection().setSidebarSelection(SidebarItem::recentlyDeleted());
         f.settle();
         RecentlyDeletedView* trash = f.content().recentlyDeleted();
         EXPECT_TRUE(trash && !f.model->deletionArea().trashRows().empty());
         if (!trash || f.model->deletionArea().trashRows().empty())
             return nullptr;
         trash->select(f.model->deletionArea().trashRows().front().id);
         return f.main;
     },
     1},
    {"the review of undoing a long rule",
     [](LongWordsLayout& f) -> QWidget* {
         const fs::path root = f.home() / "code" / longFolder(1);
         f.addRule(root, root / longFolder(2));
         QWidget* settings = f.settingsOn(SettingsTab::fileChanges);
         auto* list = settings->findChild<FileChangesListView*>();
         EXPECT_TRUE(list && eventually([&] { return list->model()->rowCount() == 1; }));
         if (!list)
             return nullptr;
         list->pressButton(0, FileChangesListView::Button::undo);
         QWidget* sheet = f.waitForOpened({f.main, settings});
         EXPECT_TRUE(qobject_cast<FilePreviewSheet*>(sheet))
             << "no review: "
             << (f.model->fileChangesArea().settingsAlert()
                     ? f.model->fileChangesArea().settingsAlert()->message
                     : std::string("no alert"));
         return sheet;
     },
     // Its title and what it does.
     2},
    {"setup's Backups page in a long folder",
     [](LongWordsLayout& f) -> QWidget* {
         f.backupsInALongFolder();
         f.model->onboardingArea().restartOnboarding();
         f.model->onboardingArea().setOnboardingPage(OnboardingPage::backups);
         QWidget* setup = f.windows->open("setup");
         EXPECT_TRUE(becomesActive(setup));
         return setup;
     },
     1},
    {"Settings' Backups tab in a long folder",
     [](LongWordsLayout& f) -> QWidget* {
         f.backupsInALongFolder();
         return f.settingsOn(SettingsTab::backups);
     },
     // The folder's name and its path.
     2},
};

// Every label's text fits it; each one that shows a part of the run shows it shortened, and the
// whole in its tooltip and for a screen reader.
TEST_P(LongWordsLayout, TheRunIsShortenedAndWholeInTheTooltip) {
    ScreenPanel panel(ScreenPanel::Edge::bottom,
                      QGuiApplication::primaryScreen()->geometry().height() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    QWidget* view = GetParam().open(*this);
    ASSERT_TRUE(view);
    ASSERT_FALSE(HasFailure());
    // Laid out at the size the window manager answered, which comes in its own time.
    eventually([&] {
        const auto labels = shownLabels(view);
        return view->windowHandle() && view->windowHandle()->isExposed() &&
               std::none_of(labels.begin(), labels.end(), runsOut);
    });

    int showing = 0;
    for (QLabel* label : shownLabels(view)) {
        const std::string at = describe(label);
        EXPECT_FALSE(runsOut(label))
            << at << " runs out of its " << label->contentsRect().width() << " pixels";
        const QString shown = plain(label);
        if (!shown.contains(kRun.left(8)))
            continue;
        ++showing;
        EXPECT_TRUE(shown.contains(QChar(0x2026)) && !shown.contains(kRun))
            << at << " shows the run unshortened";
        EXPECT_TRUE(kit::HoverTip::shown(label).contains(kRun)) << at << " has no tooltip with it";
        EXPECT_TRUE(accessibleName(label).contains(kRun)) << at << " names it shortened";
        // Only the word holding the run is shortened: the rest of the text wraps at its spaces,
        // every other word whole.
        for (const QString& word : accessibleName(label).split(QChar(' '), Qt::SkipEmptyParts)) {
            if (!word.contains(kRun.left(8))) {
                EXPECT_TRUE(shown.contains(word))
                    << at << " leaves out \"" << word.toStdString() << "\" of its text";
            }
        }
    }
    EXPECT_EQ(showing, GetParam().labels) << "labels that show the run";
    // Nor does a text push a box into scrolling sideways.
    for (QAbstractScrollArea* area : view->findChildren<QAbstractScrollArea*>()) {
        if (area->isVisible() && !madeToScrollSideways(area)) {
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
                << describe(area) << " scrolls sideways";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Views, LongWordsLayout, ::testing::ValuesIn(cases),
                         [](const auto& info) { return testName(info.param.what); });

// The File Changes tab draws its rows: a change of a file in a long folder whose rule is long
// shows both shortened in the width the row gives them, their whole texts in the row's tooltip
// and for a screen reader.
TEST_F(LongWordsLayout, AFileChangesRowShortensItsPathAndItsChange) {
    ScreenPanel panel(ScreenPanel::Edge::bottom,
                      QGuiApplication::primaryScreen()->geometry().height() - 800);
    ASSERT_TRUE(panel.reserved()) << "no room of 1280 by 800";
    const fs::path root = home() / "code" / longFolder(1);
    addRule(root, root / longFolder(2));
    QWidget* settings = settingsOn(SettingsTab::fileChanges);
    auto* list = settings->findChild<FileChangesListView*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 1; }));
    settle();
    const QModelIndex row = list->model()->index(0, 0);
    const QString path = row.data().toString();
    QAccessibleInterface* item = list->accessiblePart(0, std::nullopt);
    ASSERT_TRUE(item);
    const QString subtitle = item->text(QAccessible::Description);
    ASSERT_TRUE(path.contains(kRun) && subtitle.contains(kRun))
        << "the row holds no long path and rule: " << path.left(60).toStdString() << " / "
        << subtitle.left(60).toStdString();

    const FileChangeRowDelegate::Shown shown = list->shownTexts(0);
    ASSERT_GT(shown.width, 0);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(shown.title), shown.width);
    EXPECT_TRUE(shown.title.contains(QChar(0x2026))) << shown.title.toStdString();
    const QRect wrapped =
        QFontMetrics(shown.subtitleFont)
            .boundingRect(QRect(0, 0, shown.width, 100'000), Qt::TextWordWrap, shown.subtitle);
    EXPECT_LE(wrapped.width(), shown.width)
        << "the change runs out of the row: " << shown.subtitle.left(80).toStdString();
    EXPECT_TRUE(shown.subtitle.contains(QChar(0x2026)) && !shown.subtitle.contains(kRun))
        << shown.subtitle.left(80).toStdString();
    EXPECT_TRUE(shown.subtitle.startsWith(QStringLiteral("Added /customer-2-")))
        << shown.subtitle.left(80).toStdString();

    // The pointer on the row shows both whole, and when the change was made.
    const QPoint at = list->visualRect(row).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_TRUE(eventually([] { return QToolTip::isVisible(); })) << "no tooltip";
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.contains(path)) << "the tooltip has no whole path";
    EXPECT_TRUE(tip.contains(subtitle)) << "the tooltip has no whole change";
    EXPECT_TRUE(tip.contains(row.data(Qt::ToolTipRole).toString())) << "nor the date";
    QToolTip::hideText();
    // A screen reader reads the row whole.
    EXPECT_TRUE(item->text(QAccessible::Name).contains(path));
}

} // namespace
} // namespace orrindel::testing
