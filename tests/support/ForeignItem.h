#pragma once

// Writes a keyring item the way another program would: with secret-tool, any attributes (the
// store's layout plus others), the value on its standard input. The keyring refuses nothing of
// this, so two items can share a service and account when another attribute differs.

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orrindel::testsupport {

// Runs secret-tool with the words and `text` on its standard input: its exit status, or -1 when
// it couldn't start.
inline int runSecretTool(std::vector<std::string> words, const std::string& text) {
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    if (pid < 0) {
        close(input[1]);
        return -1;
    }
    const char* next = text.data();
    for (std::size_t left = text.size(); left > 0;) {
        ssize_t written = write(input[1], next, left);
        if (written <= 0)
            break;
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    close(input[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Appends the attributes to secret-tool's words.
inline std::vector<std::string>
withAttributes(std::vector<std::string> words,
               const std::map<std::string, std::string>& attributes) {
    for (const auto& [name, text] : attributes) {
        words.push_back(name);
        words.push_back(text);
    }
    return words;
}

// The exit status of secret-tool (0 when the item was stored), or -1 when it couldn't start.
inline int storeForeignItem(const std::map<std::string, std::string>& attributes,
                            const std::string& value,
                            const std::string& label = "Another program's item") {
    return runSecretTool(withAttributes({"secret-tool", "store", "--label=" + label}, attributes),
                         value);
}

// Deletes every item with the attributes as another program would, also one whose text this
// program's own bus connection refuses to send or read (secret-tool's takes any UTF-8).
inline int clearForeignItems(const std::map<std::string, std::string>& attributes) {
    return runSecretTool(withAttributes({"secret-tool", "clear"}, attributes), "");
}

// The store's layout for a test-namespace item of the scope's access group, plus `extra`.
inline std::map<std::string, std::string>
foreignAttributes(const std::string& accessGroup, const std::string& service,
                  const std::string& account, const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> attributes = {{"xdg:schema", "orrindel.Item"},
                                                     {"service", service},
                                                     {"account", account},
                                                     {"synchronizable", "false"},
                                                     {"accessGroup", accessGroup}};
    for (const auto& [name, text] : extra)
        attributes[name] = text;
    return attributes;
}

} // namespace orrindel::testsupport
