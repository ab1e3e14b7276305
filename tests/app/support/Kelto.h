#pragma once

// The built kelto, run in the test namespace by tests that read back what the application wrote
// to the keyring of the test session. Needs KELTO_EXECUTABLE.

#include "tests/support/KeyringSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrindel::testing {

// For a fixture's SetUp, when the keyring couldn't be opened: inside the test session that
// scripts/with-keyring.sh starts this is a failure; elsewhere there is no keyring to run against,
// and the test is skipped. The caller returns from SetUp afterwards.
inline void keyringMissing(const std::exception& error) {
    ORRINDEL_KEYRING_MISSING(error.what());
}

// This process's environment in the test namespace, without the variables that tell kelto an
// agent runs it (which would mask the values it prints).
inline std::map<std::string, std::string> testNamespaceEnvironment() {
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

// What `kelto <project> -- /bin/sh -c <script>` prints, or none when it failed; its output goes
// through a file in `folder`.
inline std::optional<std::string> keltoShell(const std::string& project, const std::string& script,
                                             const std::filesystem::path& folder) {
    const auto out = folder / "kelto.out";
    std::vector<std::string> words = {"kelto", project, "--", "/bin/sh", "-c", script};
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

} // namespace orrindel::testing
