#pragma once

#include "core/platform/UniqueFd.h"
#include "core/tool/Environment.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace orrindel::test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A started process with its output in files.
struct Process {
    pid_t pid = -1;
    fs::path out, err;
    std::optional<int> status;

    // The exit status (128 + signal when killed), or nothing when it is still running at the
    // end of the limit.
    std::optional<int> wait(std::chrono::milliseconds limit = 30s) {
        waitUntil(
            [&] {
                int raw = 0;
                if (::waitpid(pid, &raw, WNOHANG) == pid)
                    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status.has_value();
            },
            limit);
        return status;
    }
    bool running() { return !wait(0ms).has_value(); }
    std::string output() const { return readWhole(out); }
    std::string errors() const { return readWhole(err); }
};

// The pid of whoever listens on the socket, or nothing when nobody does.
inline std::optional<pid_t> listenerOf(const fs::path& socket) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket.native().copy(address.sun_path, socket.native().size());
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return std::nullopt;
    return peer.pid;
}

inline bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0 &&
           readWhole("/proc/" + std::to_string(pid) + "/stat").find(") Z ") == std::string::npos;
}

// A private run-time, settings and data folder for the applications of one test, in the test
// namespace on the offscreen platform unless told otherwise. Every application still listening
// in it at the end is ended.
struct AppSession {
    fs::path root;
    Environment environment;
    std::deque<Process> started;

    AppSession() {
        std::string pattern = (fs::temp_directory_path() / "orrindel-app-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        for (const char* sub : {"runtime", "config", "data", "work"})
            fs::create_directory(root / sub);
        fs::permissions(root / "runtime", fs::perms::owner_all);
        environment = environmentFrom(environ);
        for (const char* agent : {"CLAUDECODE", "CODEX_CI", "CODEX_THREAD_ID", "ORRINDEL_MASK"})
            environment.erase(agent);
        environment["XDG_RUNTIME_DIR"] = (root / "runtime").string();
        environment["XDG_CONFIG_HOME"] = (root / "config").string();
        environment["XDG_DATA_HOME"] = (root / "data").string();
        environment["ORRINDEL_NAMESPACE"] = "test";
        environment["QT_QPA_PLATFORM"] = "offscreen";
    }
    ~AppSession() {
        for (const char* ns : {"test", "default"})
            if (auto pid = listenerOf(socket(ns)))
                end(*pid);
        for (auto& process : started)
            if (process.running()) {
                ::kill(process.pid, SIGKILL);
                process.wait();
            }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path socket(const std::string& ns = "test") const {
        return root / "runtime" / "orrindel" / (ns + ".socket");
    }
    fs::path work() const { return root / "work"; }

    // Settings of a user who has been through the setup, in both namespaces; without them the
    // application starts with its setup, which takes no import or export.
    void finishSetup() const {
        fs::create_directories(root / "config" / "Orrindel");
        for (const char* file : {"Orrindel-test.ini", "Orrindel.ini"})
            std::ofstream(root / "config" / "Orrindel" / file)
                << "[General]\nonboardingState=finished\n";
    }

    // Starts `executable` under the name `name`; its output goes to files of its own.
    // `beforeExec` runs in the child just before the executable starts.
    Process& start(const std::string& executable, const std::string& name,
                   const std::vector<std::string>& arguments,
                   std::optional<Environment> env = std::nullopt,
                   const std::function<void()>& beforeExec = {}) {
        Environment variables = env ? *env : environment;
        std::vector<std::string> words = {name};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> entries;
        for (const auto& [key, value] : variables)
            entries.push_back(key + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        for (auto& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        Process process;
        std::string stem = (root / ("p" + std::to_string(started.size()))).string();
        process.out = stem + ".out";
        process.err = stem + ".err";
        std::string workFolder = work().string();
        process.pid = ::fork();
        if (process.pid == 0) {
            int o = ::open(process.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = ::open(process.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(o, 1);
            ::dup2(e, 2);
            if (::chdir(workFolder.c_str()) != 0)
                ::_exit(120);
            if (beforeExec)
                beforeExec();
            ::execve(executable.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        started.push_back(process);
        return started.back();
    }

    // Ends an application with SIGTERM and waits until it is gone; SIGKILL if it hangs.
    void end(pid_t pid) {
        for (auto& process : started)
            if (process.pid == pid) {
                ::kill(pid, SIGTERM);
                if (!process.wait())
                    ::kill(pid, SIGKILL), process.wait();
                return;
            }
        ::kill(pid, SIGTERM);
        if (!waitUntil([&] { return !alive(pid); }))
            ::kill(pid, SIGKILL);
    }
};

} // namespace orrindel::test
