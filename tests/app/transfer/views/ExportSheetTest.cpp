// The Export sheet on a window's presentations (offscreen): cancelling, replacing a file, the key
// card, the export menu items and the .env.example question. What it shows while git is asked,
// approving, and Return in the owner's real password dialog run on the display
// (tests/keyboard/SheetKeysTest.cpp).

#include "app/transfer/views/ExportSheet.h"
#include "app/transfer/views/GitignoreRuleButton.h"

#include "app/common/WindowPresentations.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/filechanges/views/FileChangesListModel.h"
#include "app/sheets/SheetsModel.h"
#include "app/shell/views/AuthenticationDialog.h"
#include "app/shell/views/PasswordAuthenticator.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/ExportMenuItems.h"
#include "app/transfer/views/ExportPresentations.h"
#include "core/files/GitRunner.h"
#include "core/tool/EscapedText.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/SelectableText.h"
#include "tests/app/support/AccessibilityGaps.h"
#include "tests/app/transfer/views/ExportSheetFixture.h"

#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace orrindel {
namespace {

using testing::readFile;
namespace fs = std::filesystem;

class ExportSheetTest : public testing::ExportSheetFixture {};

TEST_F(ExportSheetTest, CancelClosesTheExportWithoutWriting) {
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    QTest::mouseClick(sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(model->exportArea().pendingExport());
    EXPECT_FALSE(model->exportArea().exportGitCheck());
    EXPECT_TRUE(authenticator->reasons.empty());
    EXPECT_FALSE(fs::exists(envFile()));
    ASSERT_TRUE(waitFor([&] { return model->sheets().sheetsOverDetail().empty(); }));
}

TEST_F(ExportSheetTest, AnExistingFileTurnsExportIntoReplace) {
    std::ofstream(envFile()) << "OLD=1\n";
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    EXPECT_EQ(sheet()->primaryButton()->text(), "Replace");
    EXPECT_TRUE(sheet()->visibleText().contains(
        QStringLiteral("A .env is already here. Replace moves it to the Trash first.")));
}

TEST_F(ExportSheetTest, NineKeysScrollEightDoNotAndNoneShowNoCard) {
    for (int i = 0; i < 8; ++i)
        addSecret("eight", "KEY_" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        addSecret("nine", "KEY_" + std::to_string(i));
    addProject("none");
    showWindow();
    struct Case {
        const char* project;
        bool card;
        bool scrolls;
    };
    for (Case c :
         {Case{"eight", true, false}, Case{"nine", true, true}, Case{"none", false, false}}) {
        model->exportArea().startExport(c.project, envFile());
        ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; })) << c.project;
        EXPECT_EQ(sheet()->keyCard()->isVisibleTo(sheet()), c.card) << c.project;
        EXPECT_EQ(sheet()->keyCard()->scrolls(), c.scrolls) << c.project;
        if (!c.card) {
            EXPECT_TRUE(sheet()->visibleText().contains(QStringLiteral("0 keys")));
        }
        sheet()->reject();
        ASSERT_TRUE(waitFor([&] { return sheet() == nullptr && model->canStartExport(); }));
    }
}

// With more keys than it shows at once, the list fills its card to the card's padding and
// scrolls down to its last row, whole.
TEST_F(ExportSheetTest, ElevenKeysFillTheCardAndScrollToTheLastRow) {
    for (int i = 0; i < 11; ++i)
        addSecret("eleven", "KEY_" + std::to_string(i));
    showWindow();
    model->exportArea().startExport("eleven", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
    QApplication::processEvents();
    ExportKeyCard* card = sheet()->keyCard();
    auto* list = card->findChild<QScrollArea*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(card->scrolls());

    // The card's own area, without its padding (and the pixel of its shadow).
    const QRect inside = card->layout()->contentsRect();
    const QRect listAt(list->mapTo(card, QPoint(0, 0)), list->size());
    EXPECT_EQ(listAt.bottom(), inside.bottom()) << "the list ends above the card's padding";
    EXPECT_EQ(listAt.top(), inside.top());

    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const auto rows = list->widget()->findChildren<QLabel*>();
    ASSERT_EQ(rows.size(), 11);
    QLabel* last = rows.back();
    const QRect lastAt(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(list->viewport()->rect().contains(lastAt))
        << "the last row stands at " << lastAt.top() << "-" << lastAt.bottom() << " in a list of "
        << list->viewport()->height();
    EXPECT_EQ(last->text().toStdString(), "KEY_9");
}

// The sheet with its key rows, as a screen reader meets it: the lines between the rows are
// separators, not unnamed frames.
TEST_F(ExportSheetTest, TheSheetAndItsKeyRowsLeaveNoGaps) {
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return sheet()->keyCard()->isVisible(); }));
    EXPECT_EQ(testing::accessibilityGaps(sheet()), std::vector<std::string>{});
    sheet()->reject();
}

TEST_F(ExportSheetTest, TheMenuItemsFollowWhatMayStart) {
    showWindow();
    const QStringList all{"Export .env…", "Copy as .env", "Export .env.example…"};
    EXPECT_EQ(menuTitles("my-app", false), all);
    EXPECT_EQ(menuTitles("my-app", true), all);
    EXPECT_TRUE(menuTitles(std::nullopt, true).isEmpty());

    authenticator->holdAnswers = true;
    model->exportArea().copyExportAsEnv("my-app");
    EXPECT_EQ(menuTitles("my-app", true), (QStringList{"Export .env…", "Export .env.example…"}));
    authenticator->finish(false);

    model->exportArea().startExport("my-app", envFile());
    EXPECT_TRUE(menuTitles("my-app", true).isEmpty()) << "an export is open";
}

TEST_F(ExportSheetTest, ExportEnvAsksForTheFolderAndRemembersIt) {
    showWindow();
    panels->answers.push_back(folderOfApp());
    QMenu menu;
    addExportMenuItems(menu, model->exportArea(), "my-app");
    menu.actions().front()->trigger();
    ASSERT_EQ(panels->requests.size(), 1u);
    EXPECT_EQ(panels->requests[0].message, "Choose the folder for my-app's .env");
    EXPECT_EQ(panels->requests[0].prompt, "Choose");
    EXPECT_TRUE(panels->requests[0].chooseFolders);
    EXPECT_FALSE(panels->requests[0].chooseFiles);
    EXPECT_EQ(panels->requests[0].startFolder, home());
    ASSERT_TRUE(model->exportArea().pendingExport());
    EXPECT_EQ(model->exportArea().pendingExport()->file(), envFile());
    EXPECT_EQ(model->exportArea().exportFolder("my-app"), folderOfApp());
}

TEST_F(ExportSheetTest, ReplacingAnExampleAsksFirst) {
    const fs::path example = folderOfApp() / ".env.example";
    std::ofstream(example) << "OLD=\n";
    trashFile = [](const fs::path& file, const fs::path&) {
        fs::remove(file);
        return file;
    };
    showWindow();
    model->exportArea().exportExample("my-app", example);
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* box : window->findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == "Replace .env.example?")
                question = box;
        return question != nullptr;
    }));
    EXPECT_EQ(question->informativeText(), "The current one moves to the Trash.");
    EXPECT_EQ(testing::accessibilityGaps(question), std::vector<std::string>{});
    QPushButton* replace = nullptr;
    for (auto* button : question->findChildren<QPushButton*>())
        if (button->text() == "Replace")
            replace = button;
    ASSERT_TRUE(replace);
    QTest::mouseClick(replace, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return readFile(example) != "OLD=\n"; }));
    EXPECT_FALSE(model->exportArea().pendingExampleReplace());
    EXPECT_NE(readFile(example).find("API_KEY="), std::string::npos);
}

// The question before an example is written, as a window shows it: "Replace" moves the file there
// to the Trash, so it is the alert's destructive button and looks it; "Write New" loses nothing
// and looks as any other button. Cancel is the default button and takes Escape.
struct ExampleQuestion {
    const char* what;
    // The file is there; else git tracks one of its name that isn't.
    bool existing;
    const char* text;
    const char* confirm;
    QMessageBox::ButtonRole role;
    kit::CorvoButtonStyle::Role look;
};

void PrintTo(const ExampleQuestion& c, std::ostream* out) {
    *out << c.what;
}

class ExampleQuestionButtons : public ExportSheetTest,
                               public ::testing::WithParamInterface<ExampleQuestion> {};

TEST_P(ExampleQuestionButtons, OnlyReplaceIsDestructive) {
    const ExampleQuestion& c = GetParam();
    const fs::path example = folderOfApp() / ".env.example";
    std::ofstream(example) << "OLD=\n";
    if (!c.existing) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("git"),
                              {QStringLiteral("-C"), QString::fromStdString(folderOfApp().string()),
                               QStringLiteral("init"), QStringLiteral("-q")}),
            0);
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("git"),
                              {QStringLiteral("-C"), QString::fromStdString(folderOfApp().string()),
                               QStringLiteral("add"), QStringLiteral(".env.example")}),
            0);
        fs::remove(example);
    }
    showWindow();
    model->exportArea().exportExample("my-app", example);
    QMessageBox* question = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto* box : window->findChildren<QMessageBox*>())
            if (box->isVisible() && box->text() == QLatin1String(c.text))
                question = box;
        return question != nullptr;
    }));
    std::map<QString, QAbstractButton*> buttons;
    for (QAbstractButton* button : question->buttons())
        buttons[button->text()] = button;
    ASSERT_EQ(buttons.size(), 2u);
    QAbstractButton* confirm = buttons[QLatin1String(c.confirm)];
    QAbstractButton* cancel = buttons[QStringLiteral("Cancel")];
    ASSERT_TRUE(confirm && cancel);
    EXPECT_EQ(question->buttonRole(confirm), c.role);
    EXPECT_EQ(kit::CorvoButtonStyle::roleOf(confirm), c.look);
    EXPECT_EQ(question->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(kit::CorvoButtonStyle::roleOf(cancel), kit::CorvoButtonStyle::Role::secondary);
    EXPECT_EQ(question->defaultButton(), cancel);
    EXPECT_EQ(question->escapeButton(), cancel);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleQuestionButtons,
    ::testing::Values(ExampleQuestion{"replacing a file", true, "Replace .env.example?", "Replace",
                                      QMessageBox::DestructiveRole,
                                      kit::CorvoButtonStyle::Role::destructive},
                      ExampleQuestion{"writing one git lost", false, "Write a new .env.example?",
                                      "Write New", QMessageBox::AcceptRole,
                                      kit::CorvoButtonStyle::Role::secondary}),
    [](const auto& info) { return info.param.existing ? "Replace" : "WriteNew"; });

// The full text of every label the sheet shows.
QStringList labelTexts(ExportSheet* sheet) {
    QStringList texts;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        if (label->isVisibleTo(sheet) && !label->text().isEmpty()) {
            auto* elided = qobject_cast<kit::ElidedLabel*>(label);
            texts << (elided ? elided->fullText() : label->text());
        }
    return texts;
}

// The first character that hides in a line or turns it around, or breaks it other than where the
// sheet breaks its lists (a path's line feed shows in the path's exact text).
std::optional<char32_t> hiddenCharacterIn(const QString& text) {
    for (char32_t c : text.toUcs4())
        if ((c < 0x20 && c != '\n') || c == 0x7F || isHiddenCharacter(c))
            return c;
    return std::nullopt;
}

// A folder's name can hold what breaks a line, hides or turns the text around it: the sheet's
// path, the password prompt's reason and the summary show it escaped, as the tool lists it.
TEST_F(ExportSheetTest, AnOddFoldersPathShowsEscaped) {
    const fs::path odd = home() / "code" / "x\u202Etxt.vne\n\x1b[31m";
    fs::create_directories(odd);
    const std::string shown = "~/code/x\\u202etxt.vne\\n\\x1b[31m/.env";
    showWindow();
    model->exportArea().startExport("my-app", odd / ".env");
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->primaryButton()->isEnabled(); }));
    const QStringList texts = labelTexts(sheet());
    EXPECT_TRUE(texts.contains(QString::fromStdString(shown))) << texts.join("|").toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(hiddenCharacterIn(text)) << text.toStdString();

    std::optional<bool> written;
    model->exportArea().approveExport([&](bool ok) { written = ok; });
    ASSERT_EQ(written, true);
    EXPECT_EQ(authenticator->reasons,
              std::vector<std::string>{"export 3 keys from my-app to " + shown});
    ASSERT_TRUE(model->exportArea().exportSummary());
    EXPECT_EQ(model->exportArea().exportSummary()->message,
              shown + " holds them in plain text. Delete it when you no longer need it.");
}

// A file's name can hold such characters too: each line of the sheet that names it, and the
// notice once its .gitignore rule is added, show it escaped.
TEST_F(ExportSheetTest, AnOddFileNameShowsEscapedInEachLine) {
    const auto ran = GitProcess::run({"init", "-q"}, folderOfApp(), std::nullopt, {}, 60.0);
    ASSERT_TRUE(ran && ran->status == 0);
    const fs::path file = folderOfApp() / ".env.\u202Ex\x1bm";
    std::ofstream(file) << "OLD=1\n";
    const QString name = QStringLiteral(".env.\\u202ex\\x1bm");
    showWindow();
    model->exportArea().startExport("my-app", file);
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->addRuleButton()->isEnabled(); }));
    const QStringList texts = labelTexts(sheet()) << sheet()->addRuleButton()->text();
    for (const QString& line :
         {QStringLiteral("A %1 is already here. Replace moves it to the Trash first."),
          QStringLiteral("This %1 isn't in .gitignore, so git would commit it."),
          QStringLiteral("Add /%1 to .gitignore")})
        EXPECT_TRUE(texts.contains(line.arg(name))) << line.arg(name).toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(hiddenCharacterIn(text)) << text.toStdString();

    QTest::mouseClick(sheet()->addRuleButton(), Qt::LeftButton);
    const QString notice =
        QStringLiteral("Added /%1 to .gitignore. Undo it in Settings > File Changes.").arg(name);
    EXPECT_TRUE(waitFor([&] { return labelTexts(sheet()).contains(notice); }))
        << labelTexts(sheet()).join("|").toStdString();
}

// The command that stops git tracking the file is there to be copied and run in the user's shell:
// as the sheet shows it, it runs, whatever the repository's path holds, and it shows every
// character of that path.
TEST_F(ExportSheetTest, TheUntrackCommandRunsAsShownWhateverThePathHolds) {
    const fs::path repository = home() / "code" / "it's a\\b\nc\u202Ed";
    fs::create_directories(repository);
    const auto git = [&](const std::vector<std::string>& arguments) {
        return GitProcess::run(arguments, repository, std::nullopt, {}, 60.0);
    };
    const auto created = git({"init", "-q"});
    ASSERT_TRUE(created && created->status == 0);
    std::ofstream(repository / ".env") << "OLD=1\n";
    const auto added = git({"add", ".env"});
    ASSERT_TRUE(added && added->status == 0);
    showWindow();
    model->exportArea().startExport("my-app", repository / ".env");
    ASSERT_TRUE(waitFor([&] {
        return sheet() && sheet()->untrackCommand()->isVisibleTo(sheet()) &&
               !model->exportArea().pendingExport()->gitChecking;
    }));
    const QString command = sheet()->untrackCommand()->text();
    // Nothing in it hides, turns the text around or breaks the line.
    for (char32_t c : command.toUcs4())
        EXPECT_TRUE(c >= 0x20 && c != 0x7F && !isHiddenCharacter(c))
            << "U+" << std::hex << static_cast<unsigned>(c) << " in " << command.toStdString();
    EXPECT_TRUE(command.startsWith("git -C $'")) << command.toStdString();

    for (const char* shell : {"bash", "zsh"}) {
        if (QStandardPaths::findExecutable(shell).isEmpty()) {
            ADD_FAILURE() << shell << " isn't installed";
            continue;
        }
        const auto tracked = git({"add", ".env"});
        ASSERT_TRUE(tracked && tracked->status == 0) << shell;
        QProcess run;
        run.setWorkingDirectory(QString::fromStdString(home().string()));
        run.start(shell, {"-c", command});
        ASSERT_TRUE(run.waitForFinished(60'000)) << shell;
        EXPECT_EQ(run.exitCode(), 0) << shell << ": " << run.readAllStandardError().toStdString();
        const auto listed = git({"ls-files", "--", ".env"});
        ASSERT_TRUE(listed && listed->status == 0) << shell;
        EXPECT_EQ(listed->output, "") << shell << " left .env tracked";
        EXPECT_TRUE(fs::exists(repository / ".env")) << shell;
    }
}

// The names git's whole tree holds, one per line.
std::set<std::string> trackedIn(const fs::path& repository) {
    const auto listed = GitProcess::run({"ls-files", "-z"}, repository, std::nullopt, {}, 60.0);
    EXPECT_TRUE(listed && listed->status == 0);
    std::set<std::string> names;
    std::stringstream lines(listed ? listed->output : std::string());
    for (std::string name; std::getline(lines, name, '\0');)
        names.insert(name);
    return names;
}

// Folders and file names that git would read as a pattern or as pathspec magic at the start of a
// path. Each case is a repository of its own in which the exported file and its neighbours are
// tracked.
struct UntrackCase {
    const char* what;
    // Within the repository; empty: the repository's own folder.
    std::string folder;
    std::string name;
    // Tracked beside the exported file, the names a pattern or magic would reach.
    std::vector<std::string> neighbours;
};

// The command, run as a user pastes it into a shell (sh and bash), stops git tracking the
// exported file and no other, and keeps the file on disk.
TEST_F(ExportSheetTest, TheUntrackCommandUntracksTheExportedFileAndNoOther) {
    const UntrackCase cases[] = {
        {"magic that ignores case", ":(icase)A", ".env", {"A/.env", "a/.env"}},
        {"magic that excludes", ":!x", ".env", {"x/.env", "y/.env"}},
        {"magic as the file's name", "", ":!.env", {".env", "other"}},
        {"a star", "*", ".env", {"a/.env", "b/.env"}},
        {"a star in the file's name", "", "*.env", {"a.env", ".env"}},
        {"brackets", "[ab]", ".env", {"a/.env", "b/.env"}},
        {"a space", "my app", ".env", {"my/.env", "app/.env"}},
        {"a quote", "it's", ".env", {"its/.env", "it/.env"}},
        {"a leading dash", "-rf", ".env", {"rf/.env"}},
    };
    showWindow();
    int number = 0;
    for (const UntrackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path repository = home() / "code" / ("untrack-" + std::to_string(++number));
        const fs::path folder = c.folder.empty() ? repository : repository / c.folder;
        const std::string exported = c.folder.empty() ? c.name : c.folder + "/" + c.name;
        fs::create_directories(folder);
        std::ofstream(folder / c.name) << "OLD=1\n";
        for (const std::string& neighbour : c.neighbours) {
            fs::create_directories((repository / neighbour).parent_path());
            std::ofstream(repository / neighbour) << "OTHER=1\n";
        }
        const auto git = [&](const std::vector<std::string>& arguments) {
            const auto ran = GitProcess::run(arguments, repository, std::nullopt, {}, 60.0);
            return ran && ran->status == 0;
        };
        ASSERT_TRUE(git({"init", "-q"}));

        ASSERT_TRUE(git({"add", "-A"}));
        ASSERT_TRUE(model->exportArea().startExport("my-app", folder / c.name));
        ASSERT_TRUE(
            waitFor([&] { return sheet() && !model->exportArea().pendingExport()->gitChecking; }));
        ASSERT_EQ(model->exportArea().pendingExport()->git, GitStatus::tracked);
        const QString command = sheet()->untrackCommand()->text();
        model->exportArea().cancelExport();
        ASSERT_TRUE(waitFor([&] { return sheet() == nullptr; }));

        std::set<std::string> staying(c.neighbours.begin(), c.neighbours.end());
        for (const char* shell : {"/bin/sh", "bash"}) {
            ASSERT_TRUE(git({"add", "-A"}));
            ASSERT_EQ(trackedIn(repository).count(exported), 1u);
            QProcess run;
            run.setWorkingDirectory(QString::fromStdString(home().string()));
            run.start(shell, {"-c", command});
            ASSERT_TRUE(run.waitForFinished(60'000)) << shell;
            EXPECT_EQ(run.exitCode(), 0) << shell << " ran " << command.toStdString() << ": "
                                         << run.readAllStandardError().toStdString();
            EXPECT_EQ(trackedIn(repository), staying) << shell << " ran " << command.toStdString();
            EXPECT_TRUE(fs::exists(folder / c.name)) << shell;
        }
    }
}

// Removes the folder when it goes, whatever bytes its names hold (a temporary folder can't remove
// a name that isn't UTF-8).
struct RemovedAfterwards {
    fs::path folder;
    ~RemovedAfterwards() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// A folder's name as the .gitignore rule holds it.
struct RuleCase {
    const char* what;
    std::string folder;
    // The rule as the sheet shows it; none when no rule can be written.
    std::optional<std::string> shown;
    // The line written to .gitignore.
    std::string written;
};

// The button, its name for a screen reader, the notice after adding and the File History show the
// rule as the line the button writes: its own backslashes as they are, and only what can't be
// shown escaped.
TEST_F(ExportSheetTest, TheRuleShowsAsTheLineItWrites) {
    const RuleCase cases[] = {
        {"glob characters", "a*b[c]", "/a\\*b\\[c\\]/.env", "/a\\*b\\[c\\]/.env"},
        {"a bang and a question mark", "!why?", "/\\!why\\?/.env", "/\\!why\\?/.env"},
        {"a backslash", "back\\slash", "/back\\\\slash/.env", "/back\\\\slash/.env"},
        {"a backslash before x", "a\\x41", "/a\\\\x41/.env", "/a\\\\x41/.env"},
        {"a space", "my app", "/my app/.env", "/my app/.env"},
        {"an ampersand", "R&D", "/R&D/.env", "/R&D/.env"},
        {"a control character", "bell\x07", "/bell\\x07/.env", "/bell\x07/.env"},
        {"a tab", "a\tb", "/a\\tb/.env", "/a\tb/.env"},
        {"a hidden character", "x\u202Ey", "/x\\u202ey/.env", "/x\u202Ey/.env"},
        {"bytes that aren't UTF-8", "\xff\xfe", "/\\xff\\xfe/.env", "/\xff\xfe/.env"},
        {"a line feed", "a\nb", std::nullopt, ""},
    };
    showWindow();
    int number = 0;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path repository = home() / "code" / ("rule-" + std::to_string(++number));
        const RemovedAfterwards removed{repository};
        fs::create_directories(repository / c.folder);
        const auto created = GitProcess::run({"init", "-q"}, repository, std::nullopt, {}, 60.0);
        ASSERT_TRUE(created && created->status == 0);
        ASSERT_TRUE(model->exportArea().startExport("my-app", repository / c.folder / ".env"));
        ASSERT_TRUE(
            waitFor([&] { return sheet() && !model->exportArea().pendingExport()->gitChecking; }));
        ASSERT_EQ(model->exportArea().pendingExport()->git, GitStatus::notIgnored);
        QPushButton* add = sheet()->addRuleButton();
        if (!c.shown) {
            EXPECT_FALSE(add->isVisibleTo(sheet())) << add->text().toStdString();
            model->exportArea().addGitignoreRule();
            EXPECT_FALSE(fs::exists(repository / ".gitignore"));
        } else {
            const QString shown = QString::fromStdString(*c.shown);
            const QString title = QStringLiteral("Add %1 to .gitignore").arg(shown);
            // An ampersand shows as one, not as a mnemonic.
            EXPECT_EQ(add->text().toStdString(),
                      QString(title).replace(QChar('&'), QStringLiteral("&&")).toStdString());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(add);
            ASSERT_TRUE(accessible);
            EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), title.toStdString());
            EXPECT_FALSE(hiddenCharacterIn(title)) << title.toStdString();

            QTest::mouseClick(add, Qt::LeftButton);
            EXPECT_EQ(readFile(repository / ".gitignore"), c.written + "\n");
            ASSERT_TRUE(waitFor([&] { return !model->exportArea().pendingExport()->gitChecking; }));
            EXPECT_EQ(model->exportArea().pendingExport()->git, GitStatus::ignored);
            EXPECT_TRUE(labelTexts(sheet()).contains(
                QStringLiteral("Added %1 to .gitignore. Undo it in Settings > File Changes.")
                    .arg(shown)))
                << labelTexts(sheet()).join("|").toStdString();
            const auto& history = model->fileChangesArea().fileHistory();
            const auto entry = std::find_if(history.begin(), history.end(), [&](const auto& e) {
                return e.path == (repository / ".gitignore").string();
            });
            ASSERT_NE(entry, history.end());
            EXPECT_TRUE(FileChangesListModel::subtitle(*entry, model->now()())
                            .startsWith(QStringLiteral("Added %1 to .gitignore, ").arg(shown)))
                << FileChangesListModel::subtitle(*entry, model->now()()).toStdString();
        }
        model->exportArea().cancelExport();
        ASSERT_TRUE(waitFor([&] { return sheet() == nullptr; }));
    }
}

// A key another program stored can hold such characters in its name: the key card shows it
// escaped.
TEST_F(ExportSheetTest, AForeignKeysNameShowsEscapedInTheCard) {
    memory->addRawItem(
        {memory->service("my-app"), "KEY\u2028\x1b[31m", std::nullopt, toBytes("v"), std::nullopt});
    showWindow();
    model->exportArea().startExport("my-app", envFile());
    ASSERT_TRUE(waitFor([&] { return sheet() != nullptr; }));
    QStringList rows;
    for (auto* row : sheet()->keyCard()->findChildren<kit::ElidedLabel*>())
        rows << row->fullText();
    EXPECT_TRUE(rows.contains(QStringLiteral("KEY\\u2028\\x1b[31m")))
        << rows.join("|").toStdString();
    for (const QString& row : rows)
        EXPECT_FALSE(hiddenCharacterIn(row)) << row.toStdString();
}

// The owner's own password dialog shows the export's reason; PAM checks it with a service
// file in a private folder.

} // namespace
} // namespace orrindel
