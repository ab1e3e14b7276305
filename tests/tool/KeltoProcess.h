#pragma once

#include "ToolHarness.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrindel::test {

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        std::vector<std::string> argv = {"kelto"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> envp;
        auto variables = environment();
        for (const auto& [name, value] : extraEnvironment)
            variables[name] = value;
        for (const auto& [name, value] : variables)
            envp.push_back(name + "=" + value);
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : envp)
            e.push_back(s.data());
        e.push_back(nullptr);
        std::string out = (folder.path / "out").string(), err = (folder.path / "err").string();
        pid = fork();
        if (pid == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int r = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(r, 2);
            if (beforeExec)
                beforeExec();
            execve(KELTO_EXECUTABLE, a.data(), e.data());
            _exit(127);
        }
    }

    // The exit status, or -1 when it did not end within the limit (it is then killed).
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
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

} // namespace orrindel::test
