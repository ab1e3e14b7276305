// A file value added through the New Secret sheet and one replaced in the detail pane, with NUL
// and bytes that are not UTF-8, stored on the session's real keyring and read back by the built
// kelto exactly as they went in.

#include "app/editor/ConcealedTextEdit.h"
#include "app/selection/SelectionModel.h"
#include "core/platform/UniqueFd.h"
#include "core/store/KeychainStore.h"
#include "core/store/StoreError.h"
#include "tests/app/editor/EditorFixture.h"
#include "tests/app/support/Kelto.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>
#include <unistd.h>

namespace orrindel {
namespace {

// What `kelto <project> -- sh -c 'cat "$<name>"'` prints, or none when it failed.
std::optional<std::string> keltoCat(const std::string& project, const std::string& name,
                                    const std::filesystem::path& folder) {
    // The variable holds the path of a file, which cat prints. The inner quotes keep that path
    // whole if it contains spaces.
    return testing::keltoShell(project, "cat \"$" + name + "\"", folder);
}

// Swaps the in-memory store for a real one. SetUp makes a project of its own there and TearDown
// empties it, since what is stored outlives the process.
class KeyringRoundTripTest : public testing::EditorFixture {
  protected:
    void SetUp() override {
        try {
            keyring = KeychainStore::make(testing::testNamespaceEnvironment(), {.allowed = true});
            keyring->createProject(project);
        } catch (const std::exception& error) {
            testing::keyringMissing(error);
        }
    }
    void TearDown() override {
        // The window refers to the model, so it has to go first.
        window_.reset();
        model.reset();
        // Null when SetUp couldn't make the store.
        if (!keyring)
            return;
        try {
            // Cleaning up is best effort: an error here is dropped so it doesn't change the result
            // of the test.
            for (const auto& summary : keyring->listSecrets(project))
                keyring->deleteSecret(project, summary.name);
        } catch (const std::exception&) {
        }
    }
    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        const auto path = std::filesystem::path(files.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The process id keeps runs at the same time out of each other's project.
    std::string project = "editor-bytes-" + std::to_string(::getpid());
    std::shared_ptr<KeychainStore> keyring;
    QTemporaryDir files;
};

TEST_F(KeyringRoundTripTest, FileValuesReadBackByteForByteThroughKelto) {
    // The lengths are given because a plain C string ends at its first NUL: this one would shrink
    // to "a" and the next to nothing.
    const std::string added("a\0b\xff\xfe\n\x80 end", 11);
    const std::string replaced("\0\0\xc3\x28 second\r\n", 14);

    // The usual fake services, with only the store replaced. Model and window are built by hand
    // for that reason.
    auto s = setup();
    s.store = keyring;
    model = std::make_unique<AppModel>(s);
    model->reload();
    window_ = std::make_unique<MainWindow>(*model);
    testing::presentSheets(*model, window_.get());
    window_->show();
    model->selection().setSidebarSelection(SidebarItem::project(project));

    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->setKind(SecretKind::file);
    sheet->setFilePicker([&](QWidget*, auto done) { done(writeFile("blob.bin", added)); });
    sheet->chooseFileButton()->click();
    sheet->nameField()->setText("BLOB_PATH");
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    // The message is evaluated only when the assertion fails, so the empty alert is not
    // dereferenced.
    ASSERT_FALSE(model->alert()) << model->alert()->message;
    EXPECT_EQ(keltoCat(project, "BLOB_PATH", files.path().toStdString()),
              std::optional<std::string>(added));

    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
    // A file can be replaced only while editing, and the new one reaches the store with Done, not
    // when it is chosen.
    detail->editButton()->click();
    detail->setFilePicker([&](QWidget*, auto done) { done(writeFile("next.bin", replaced)); });
    detail->replaceFileButton()->click();
    ASSERT_TRUE(detail->replacement());
    detail->doneButton()->click();
    ASSERT_FALSE(model->alert()) << model->alert()->message;
    EXPECT_EQ(keltoCat(project, "BLOB_PATH", files.path().toStdString()),
              std::optional<std::string>(replaced));
}

} // namespace
} // namespace orrindel
