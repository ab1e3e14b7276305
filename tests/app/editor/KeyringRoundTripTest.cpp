// A file value added through the New Secret sheet and one replaced in the detail pane, with NUL
// and bytes that are not UTF-8, stored on the session's real keyring and read back by the built
// kelto exactly as they went in.

#include "app/editor/ConcealedTextEdit.h"
#include "core/platform/UniqueFd.h"
#include "core/store/KeychainStore.h"
#include "core/store/StoreError.h"
#include "tests/app/editor/EditorFixture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orrindel {
namespace {

std::map<std::string, std::string> testNamespaceEnvironment() {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    env["ORRINDEL_NAMESPACE"] = "test";
    for (const char* agent : {"CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "ORRINDEL_MASK"})
        env.erase(agent);
    return env;
}

// What `kelto <project> -- sh -c 'cat "$<name>"'` prints, or none when it failed.
std::optional<std::string> keltoCat(const std::string& project, const std::string& name,
                                    const std::filesystem::path& folder) {
    const auto out = folder / "kelto.out";
    std::vector<std::string> words = {"kelto",   project, "--",
                                      "/bin/sh", "-c",    "cat \"$" + name + "\""};
    std::vector<std::string> entries;
    for (const auto& [key, value] : testNamespaceEnvironment())
        entries.push_back(key + "=" + value);
    std::vector<char*> argv, envp;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 1);
        ::execve(KELTO_EXECUTABLE, argv.data(), envp.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(out, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
}

class KeyringRoundTripTest : public testing::EditorFixture {
  protected:
    void SetUp() override {
        try {
            keyring = KeychainStore::make(testNamespaceEnvironment());
            keyring->createProject(project);
        } catch (const std::exception& error) {
            const char* session = std::getenv("ORRINDEL_IN_TEST_SESSION");
            if (session && std::string_view(session) == "1")
                FAIL() << "the keyring of the test session failed: " << error.what();
            GTEST_SKIP() << "no keyring session: " << error.what();
        }
    }
    void TearDown() override {
        window_.reset();
        model.reset();
        if (!keyring)
            return;
        try {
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

    std::string project = "editor-bytes-" + std::to_string(::getpid());
    std::shared_ptr<KeychainStore> keyring;
    QTemporaryDir files;
};

TEST_F(KeyringRoundTripTest, FileValuesReadBackByteForByteThroughKelto) {
    const std::string added("a\0b\xff\xfe\n\x80 end", 11);
    const std::string replaced("\0\0\xc3\x28 second\r\n", 14);

    auto s = setup();
    s.store = keyring;
    model = std::make_unique<AppModel>(s);
    model->reload();
    window_ = std::make_unique<MainWindow>(*model);
    window_->show();
    model->setSidebarSelection(SidebarItem::project(project));

    AddSecretSheet* sheet = openAddSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->setKind(SecretKind::file);
    sheet->setFilePicker([&](QWidget*, auto done) { done(writeFile("blob.bin", added)); });
    sheet->chooseFileButton()->click();
    sheet->nameField()->setText("BLOB_PATH");
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    ASSERT_FALSE(model->alert()) << model->alert()->message;
    EXPECT_EQ(keltoCat(project, "BLOB_PATH", files.path().toStdString()),
              std::optional<std::string>(added));

    SecretDetail* detail = pane();
    ASSERT_NE(detail, nullptr);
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
