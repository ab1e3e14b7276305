#pragma once

#include "ToolHarness.h"

#include "core/store/KeychainStore.h"
#include "tests/support/KeyringSession.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrindel::test {

// An argument vector and an environment for execve, kept alive with the strings they point to.
struct ExecVectors {
    std::vector<std::string> arguments;
    std::vector<std::string> entries;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ExecVectors(std::vector<std::string> words, const std::map<std::string, std::string>& env)
        : arguments(std::move(words)) {
        for (const auto& [name, value] : env)
            entries.push_back(name + "=" + value);
        for (auto& s : arguments)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : entries)
            envp.push_back(s.data());
        envp.push_back(nullptr);
    }
};

// The built kelto with the test namespace, its output collected in files.
struct KeltoProcess {
    TemporaryFolder folder;
    pid_t pid = -1;
    int status = -1;
    // Set in kelto's environment on top of the test namespace's.
    std::map<std::string, std::string> extraEnvironment;

    static std::map<std::string, std::string> environment() {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry(*e);
            auto eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        env["ORRINDEL_NAMESPACE"] = "test";
        for (const char* agent : {"CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "ORRINDEL_MASK"})
            env.erase(agent);
        return env;
    }

    // `beforeExec` runs in the child (for example setsid) just before the executable starts.
    void start(const std::vector<std::string>& arguments, std::function<void()> beforeExec = {}) {
        std::vector<std::string> words = {"kelto"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        auto variables = environment();
        for (const auto& [name, value] : extraEnvironment)
            variables[name] = value;
        ExecVectors exec(std::move(words), variables);
        std::string out = (folder.path / "out").string(), err = (folder.path / "err").string();
        pid = fork();
        if (pid == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(r, 2);
            if (beforeExec)
                beforeExec();
            execve(KELTO_EXECUTABLE, exec.argv.data(), exec.envp.data());
            _exit(127);
        }
    }

    // The exit status, or -1 when it did not end within the limit (it is then killed).
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid)
                return status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    int run(const std::vector<std::string>& arguments) {
        start(arguments);
        return wait();
    }

    std::string out() const { return readWhole(folder.path / "out"); }
    std::string err() const { return readWhole(folder.path / "err"); }
};

// Makes the project in the test namespace of the session's keyring (or keeps it) and saves the
// secrets; what went wrong, if anything.
inline std::optional<std::string> seedKeyring(const std::string& project,
                                              const std::vector<Secret>& secrets) {
    try {
        auto store = KeychainStore::make(KeltoProcess::environment(), {.allowed = true});
        try {
            store->createProject(project);
        } catch (const StoreError& error) {
            if (error.kind() != StoreError::Case::projectExists)
                throw;
        }
        for (const auto& secret : secrets)
            store->saveSecret(secret);
        return std::nullopt;
    } catch (const StoreError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// For a fixture's SetUp. Inside the test session that scripts/with-keyring.sh starts, a keyring
// that can't be seeded is a failure; elsewhere there is no keyring to run against, and the test
// is skipped.
inline void seedKeyringOrSkip(const std::string& project, const std::vector<Secret>& secrets) {
    auto failure = seedKeyring(project, secrets);
    if (!failure)
        return;
    ORRINDEL_KEYRING_MISSING("seeding failed: " + *failure);
}

} // namespace orrindel::test
