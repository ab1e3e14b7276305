/*
 * Follows an ImportSession from its input to a finished or refused import. Text arrives from a
 * linked file, a chosen file, the clipboard or parseSource, is parsed into a result, and is sorted
 * into preview sections against the loaded secrets of the target project; runImport then writes it
 * through the model's import area. A completed import asks for the sheet to be dismissed and may
 * leave an alert on the model, while a refused one puts its reason in failure() and leaves no
 * alert. The model has to be loaded before a session is made from it.
 */
#include "tests/app/support/ModelFixture.h"

#include "app/model/DisplayPath.h"
#include "app/selection/SelectionModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/ImportSession.h"

#include <QSignalSpy>

#include <fstream>
#include <sys/stat.h>

namespace orrindel::testing {
namespace {

using testsupport::StoreOp;

class ImportSessionTest : public ModelFixture {
  public:
    ImportSessionTest() { setupDoneBefore(); }

    // Binary mode keeps bytes such as a byte order mark or broken UTF-8 exactly as given. The
    // stream is a temporary, so the file is closed and complete before the path is returned. A
    // second call with the same name replaces the contents.
    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        auto path = std::filesystem::path(folder.path().toStdString()) / "x" / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The session is built on the current model's import area, so a test that loads a new model
    // needs a new session too.
    std::unique_ptr<ImportSession> session(const std::string& project = "shared",
                                           std::optional<std::filesystem::path> file = {}) {
        return std::make_unique<ImportSession>(model->importArea(), project, std::move(file));
    }
    // Comparing the whole list of headers pins the order of the sections and also that no other
    // section is there.
    std::vector<std::string> headers(const ImportSession& s) {
        std::vector<std::string> found;
        for (const auto& section : s.previewSections())
            found.push_back(section.header);
        return found;
    }
    // Stores a secret of the kind that an import must not replace, directly in memory, so it has
    // to come before the load to be in the preview.
    void addFileSecret(const std::string& project, const std::string& name) {
        if (project != "shared" && !projectExists(project))
            memory->createProject(project);
        memory->addSecret(
            {project, name, toBytes("pem"), {.kind = SecretKind::file, .filename = "c.pem"}});
    }
};

TEST_F(ImportSessionTest, ALinkedFileIsPreviewedAndImportedWithItsAlert) {
    auto file = writeFile(".env", "A=1\nB=2\nA=3\nnot a line\n");
    loadedModel();
    auto s = session("shared", file);
    QSignalSpy dismissed(s.get(), &ImportSession::dismissRequested);
    s->appear();
    EXPECT_EQ(s->source(), file.string());
    EXPECT_EQ(headers(*s), (std::vector<std::string>{"Will add (2)", "Skipped (1)",
                                                     "Defined more than once, last value used"}));
    EXPECT_EQ(s->previewSections().back().rows, std::vector<std::string>{"A"});
    EXPECT_EQ(s->previewSections()[1].rows, std::vector<std::string>{"Line 4: no = sign"});
    EXPECT_TRUE(s->holdsInput());
    ASSERT_TRUE(s->canImport());

    s->runImport();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(s->imported());
    // Before the import the session holds input that could be lost; once it is written there is
    // nothing left to lose.
    EXPECT_FALSE(s->holdsInput());
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Imported 2 secrets into shared");
    EXPECT_EQ(model->alert()->message,
              file.string() +
                  " still holds them in plain text. Delete it when your commands use kelto.");
    EXPECT_EQ(memory->secret("shared", "A")->value, toBytes("3"));
}

TEST_F(ImportSessionTest, OneSecretIsSaidInTheSingular) {
    auto file = writeFile("p.env", "ONLY=1\n");
    addProject("p");
    loadedModel();
    auto s = session("p", file);
    s->appear();
    s->runImport();
    ASSERT_TRUE(model->alert());
    EXPECT_EQ(model->alert()->title, "Imported 1 secret into p");
}

// What the preview and the alert say of the imported secrets agrees with their number.
TEST_F(ImportSessionTest, TheNoteAndTheAlertAgreeWithTheCount) {
    // The text for holds is only the middle of the message, because the file's path is known only
    // when the test runs.
    const struct Case {
        std::string text;
        std::string header, note, title, holds;
    } cases[] = {
        {"ONE=$HOME\n", "Check after import (1)",
         "This was imported exactly as written, but a shell would have expanded or unescaped it.",
         "Imported 1 secret into p", " still holds it in plain text."},
        {"ONE=$HOME\nTWO=$PATH\n", "Check after import (2)",
         "These were imported exactly as written, but a shell would have expanded or unescaped "
         "them.",
         "Imported 2 secrets into p", " still holds them in plain text."},
    };
    addProject("p");
    // Each round writes p.env anew and loads a new model. In the second one p already holds ONE
    // with the same value; an equal value still counts as imported, so the title says 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto file = writeFile("p.env", c.text);
        loadedModel();
        auto s = session("p", file);
        s->appear();
        const auto sections = s->previewSections();
        // Found by the start of its header, since the number in it varies and other sections come
        // before it. The ASSERT below must pass before the iterator is used.
        const auto check = std::find_if(sections.begin(), sections.end(), [](const auto& section) {
            return section.header.starts_with("Check after import");
        });
        ASSERT_NE(check, sections.end());
        EXPECT_EQ(check->header, c.header);
        EXPECT_EQ(check->note, c.note);
        s->runImport();
        ASSERT_TRUE(model->alert());
        EXPECT_EQ(model->alert()->title, c.title);
        EXPECT_EQ(model->alert()->message,
                  file.string() + c.holds + " Delete it when your commands use kelto.");
        model->setAlert(std::nullopt);
    }
}

TEST_F(ImportSessionTest, ALinkedFileThatCantBeReadKeepsThePreviewAndSaysWhy) {
    loadedModel();
    auto good = writeFile(".env", "A=1\n");
    auto s = session();
    s->readSourceFile(good);
    ASSERT_TRUE(s->result());

    // One byte more than 1,000,000, so it is just over the limit.
    auto big = writeFile("big.env", std::string(1'000'001, 'x'));
    s->readSourceFile(big);
    EXPECT_EQ(s->failure(), "Couldn't preview it: " + big.string() + " is larger than 1 MB.");
    // A read that fails sets the reason but leaves the earlier source and result in place.
    EXPECT_EQ(s->source(), good.string());
    ASSERT_TRUE(s->result());

    // The home folder is written as "~".
    s->readSourceFile(accountHome() / "no-such-folder-here" / ".env");
    EXPECT_EQ(s->failure(), "Couldn't preview it: no file at ~/no-such-folder-here/.env.");

    // A linked file must have a .env name. A file picked in the panel need not: there a file
    // called "secrets" is accepted.
    s->readSourceFile(writeFile("notes.txt", "A=1"));
    EXPECT_EQ(
        s->failure(),
        "Couldn't preview it: notes.txt isn't a .env file (.env, .env.<name> or <name>.env).");

    // A link is named as it was given, with the file it leads to.
    auto link = good.parent_path() / "zero.env";
    // The link's own name would pass, so the check has to look at the file behind it. Reading
    // /dev/zero would never come to an end, which is why the refusal must come before any read.
    std::filesystem::create_symlink("/dev/zero", link);
    s->readSourceFile(link);
    EXPECT_EQ(s->failure(), "Couldn't preview it: zero.env links to zero, which isn't a .env file "
                            "(.env, .env.<name> or <name>.env).");
}

TEST_F(ImportSessionTest, ALeadingByteOrderMarkIsNotPartOfTheFirstName) {
    loadedModel();
    auto s = session();
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // written as one, the F of FIRST would become part of the last escape.
    s->readSourceFile(writeFile(".env", "\xEF\xBB\xBF"
                                        "FIRST=1\nSECOND=2\n"));
    ASSERT_TRUE(s->result());
    EXPECT_TRUE(s->result()->skipped.empty());
    // Had the mark stayed in the text, it would be part of the first name or have the line
    // skipped.
    EXPECT_EQ(s->buckets(*s->result()).adds.size(), 2u);
    EXPECT_EQ(s->result()->entries[0].name, "FIRST");
}

TEST_F(ImportSessionTest, ChoosingAFileAsksWithThePreviewPanelAndShowsItsFullPath) {
    auto file = writeFile("secrets", "KEY=v\n");
    loadedModel();
    // One answer for one panel: the first chooseFile() uses it up.
    panels->answers = {file};
    auto s = session();
    s->chooseFile();
    ASSERT_EQ(panels->requests.size(), 1u);
    const auto& request = panels->requests[0];
    EXPECT_EQ(request.kind, PanelRequest::Kind::open);
    EXPECT_EQ(request.prompt, "Preview");
    EXPECT_TRUE(request.showHiddenFiles);
    EXPECT_TRUE(request.chooseFiles);
    EXPECT_FALSE(request.chooseFolders);
    EXPECT_EQ(request.startFolder, home());
    EXPECT_EQ(s->source(), file.string());
    EXPECT_EQ(s->sourceFile(), file);
    EXPECT_FALSE(s->failure());

    // A cancelled panel changes nothing.
    s->chooseFile();
    // No answer was waiting this time, so the panel stays open until it is finished here without a
    // file.
    panels->finish(std::nullopt);
    EXPECT_EQ(s->source(), file.string());
}

TEST_F(ImportSessionTest, AChosenFileThatIsNotARegularFileOrTooLargeIsRefusedAtOnce) {
    loadedModel();
    // Opening a pipe that nobody writes to would block, so the session must find out what the file
    // is before it opens it for reading.
    auto fifo = std::filesystem::path(folder.path().toStdString()) / "pipe.env";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto big = writeFile("big", std::string(2'000'000, 'x'));
    // The byte E9 starts a sequence of three bytes in UTF-8, and the line break after it can't
    // continue one, so the text is invalid.
    auto latin = writeFile("latin", "A=caf\xE9\n");
    // A name can hold what breaks the line, hides or turns the text around it.
    auto oddLatin = writeFile("lat\u202Ein\n", "A=caf\xE9\n");
    struct Case {
        std::filesystem::path file;
        std::string failure;
    };
    const Case cases[] = {
        {fifo, "Couldn't preview it: " + fifo.string() + " isn't a file."},
        {"/dev/zero", "Couldn't preview it: /dev/zero isn't a file."},
        {big, "Couldn't preview it: " + big.string() + " is larger than 1 MB."},
        {latin, "Couldn't read latin as UTF-8 text."},
        {oddLatin, "Couldn't read lat\\u202ein\\n as UTF-8 text."},
        {folder.path().toStdString(),
         "Couldn't preview it: " + folder.path().toStdString() + " isn't a file."},
    };
    // A new session for each case, so neither a reason nor a result can be left over from the one
    // before.
    for (const auto& c : cases) {
        auto s = session();
        panels->answers = {c.file};
        s->chooseFile();
        EXPECT_EQ(s->failure(), c.failure) << c.file;
        EXPECT_FALSE(s->result()) << c.file;
    }
}

// A chosen file's path can hold what breaks the From line, hides or turns it around: the line
// shows it escaped.
TEST_F(ImportSessionTest, AChosenFilesPathShowsEscaped) {
    auto file = writeFile(".env\u202E\n", "A=1\n");
    loadedModel();
    auto s = session();
    panels->answers = {file};
    s->chooseFile();
    ASSERT_TRUE(s->result());
    EXPECT_EQ(s->source(), file.parent_path().string() + "/.env\\u202e\\n");
}

TEST_F(ImportSessionTest, SwitchingTheTargetResortsTheBuckets) {
    // The same key is a text secret in web, a file secret in certs and absent from api, so each
    // target puts it in a different section.
    addSecret("web", "API_KEY");
    addProject("api");
    addFileSecret("certs", "API_KEY");
    loadedModel();
    auto s = session("web");
    s->parseSource("API_KEY=1\n", "t");
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Will overwrite (1)"});
    // Only the target changes: the text was parsed once, and the preview is sorted anew from that
    // result.
    s->setTarget("api");
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Will add (1)"});
    s->setTarget("certs");
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Stored as files, won't be replaced (1)"});
    EXPECT_FALSE(s->canImport());
    // A secret of that name in shared does not count for another project.
    addSecret("shared", "ONLY_SHARED");
    // The secret was added after the load, so the model must read the store again before the
    // preview could know of it.
    model->reload();
    s->setTarget("api");
    s->parseSource("ONLY_SHARED=1\n", "t");
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Will add (1)"});
}

TEST_F(ImportSessionTest, ATargetThatIsNotAProjectIsListedFirstAndCreatedByTheImport) {
    addProject("web");
    loadedModel();
    auto s = session("web");
    EXPECT_FALSE(s->createsProject());
    s->setTarget("fresh");
    EXPECT_TRUE(s->createsProject());
    // The unknown target comes ahead of the existing projects, which keep their own order. It is
    // only a choice in the list until the import creates it.
    EXPECT_EQ(s->pickerProjects(), (std::vector<std::string>{"fresh", "shared", "web"}));
    s->parseSource("A=1\n", "t");
    s->runImport();
    EXPECT_TRUE(s->imported());
    EXPECT_EQ(memory->secret("fresh", "A")->value, toBytes("1"));
}

TEST_F(ImportSessionTest, AProjectThatCantBeCreatedKeepsTheSheetOpenWithTheReason) {
    loadedModel();
    auto s = session();
    s->parseSource("A=1\n", "t");
    s->setTarget("Bad Name");
    s->runImport();
    // The same sentence that importKeys puts in an alert is shown in the sheet instead, so the
    // name can be corrected there.
    EXPECT_EQ(s->failure(),
              "Use lowercase letters, digits and dashes, starting with a letter or digit.");
    EXPECT_FALSE(model->alert());
    EXPECT_FALSE(s->imported());
}

TEST_F(ImportSessionTest, AKeyThatAppearedSinceThePreviewKeepsTheSheetOpen) {
    addProject("web");
    loadedModel();
    auto s = session("web");
    QSignalSpy dismissed(s.get(), &ImportSession::dismissRequested);
    s->parseSource("K=mine\nL=2\n", "t");
    // Written straight to memory after the preview was made, so the model still takes K for a new
    // key.
    memory->addSecret({"web", "K", toBytes("theirs"), {}});
    s->runImport();
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_EQ(s->failure(), "K appeared since the preview, so it wasn't replaced.");
    EXPECT_EQ(memory->secret("web", "K")->value, toBytes("theirs"));
    // The preview now follows the reloaded lists: a second import overwrites on purpose.
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Will overwrite (2)"});
}

TEST_F(ImportSessionTest, AnImportRefusedByTheModelShowsItsMessageInTheSheet) {
    addProject("web");
    loadedModel();
    auto s = session("web");
    s->parseSource("A=1\n", "t");
    model->selection().setDetailHasUnsavedChanges(true);
    s->runImport();
    EXPECT_EQ(s->failure(), "Save or revert your changes first.");
    // The model raises this as an alert; the session takes it over and must not leave it behind,
    // or it would be shown twice.
    EXPECT_FALSE(model->alert());
}

TEST_F(ImportSessionTest, PastedTextIsClearedAfterTheImportOnlyWhileItIsStillThere) {
    addProject("web");
    loadedModel();
    clipboard->copyFromOtherProgram("A=1\nB=2\n");
    auto s = session("web");
    s->pasteFromClipboard();
    EXPECT_EQ(s->source(), "clipboard (cleared after import)");
    s->runImport();
    EXPECT_TRUE(s->imported());
    EXPECT_FALSE(clipboard->text());
    // Unlike an import from a file, pasted text leaves no plain-text file behind to warn about.
    EXPECT_FALSE(model->alert());

    clipboard->copyFromOtherProgram("C=3\n");
    auto second = session("web");
    second->pasteFromClipboard();
    // Copied between the paste and the import. The session has to see that the clipboard no longer
    // holds what it pasted and leave the newer text alone.
    clipboard->copyFromOtherProgram("something newer");
    second->runImport();
    EXPECT_TRUE(second->imported());
    EXPECT_EQ(clipboard->text(), QString("something newer"));
}

TEST_F(ImportSessionTest, AnEmptyClipboardOrTextWithoutKeysSaysSo) {
    loadedModel();
    auto s = session();
    s->pasteFromClipboard();
    EXPECT_EQ(s->failure(), "The clipboard has no text. Copy the .env contents first.");
    EXPECT_FALSE(s->result());
    // The comment line is ignored and doesn't count as skipped; only "nope" does.
    s->parseSource("# only a comment\nnope\n", "t");
    EXPECT_EQ(s->failure(), "No KEY=value lines found.");
    EXPECT_EQ(headers(*s), std::vector<std::string>{"Skipped (1)"});
    EXPECT_FALSE(s->canImport());
    // Setting a target clears the failure, even when the target is the one already set.
    s->setTarget("shared");
    EXPECT_FALSE(s->failure());
}

TEST_F(ImportSessionTest, SectionsComeInTheirOrderWithTheirNotes) {
    addSecret("web", "OLD");
    addFileSecret("web", "CERT");
    loadedModel();
    auto s = session("web");
    // Six lines for six sections: NEW and X are added, OLD overwrites, CERT is a file secret and
    // "bad line" is skipped. X shows up again under the check because of its $HOME, and NEW as the
    // duplicate, though it counts once among the adds.
    s->parseSource("NEW=1\nOLD=2\nCERT=3\nX=$HOME\nbad line\nNEW=4\n", "t");
    auto sections = s->previewSections();
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[0].header, "Will add (2)");
    EXPECT_EQ(sections[0].rows, (std::vector<std::string>{"NEW", "X"}));
    EXPECT_EQ(sections[1].header, "Will overwrite (1)");
    EXPECT_EQ(sections[2].header, "Stored as files, won't be replaced (1)");
    EXPECT_EQ(sections[2].note,
              "Import only replaces text values. Update file secrets in their detail view.");
    EXPECT_EQ(sections[3].header, "Skipped (1)");
    // The rows here are descriptions of lines and not names of keys.
    EXPECT_FALSE(sections[3].names);
    EXPECT_EQ(sections[4].header, "Check after import (1)");
    EXPECT_EQ(sections[5].header, "Defined more than once, last value used");
}

} // namespace
} // namespace orrindel::testing
