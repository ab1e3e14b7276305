// The tool's start-up against a trivial C++ program of the same build, side by side, and which
// shared libraries `kelto list` loads (no Qt may be among them).
#include "BenchProcess.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

using namespace orrindel::bench;

namespace {

// One word for the shell, whatever the path holds (spaces, quotes).
std::string shellWord(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

int main() {
    constexpr int rounds = 1000;
    auto medians = sideBySide(
        {{KELTO_EXECUTABLE, "completion", "zsh"}, {KELTO_EXECUTABLE, "-h"}, {TRIVIAL_PROGRAM}},
        rounds);
    std::printf("start-up, median of %d runs each, side by side\n", rounds);
    std::printf("  kelto completion zsh  %7.3f ms\n", medians[0]);
    std::printf("  kelto -h              %7.3f ms\n", medians[1]);
    std::printf("  trivial C++ program   %7.3f ms\n", medians[2]);
    double ratio = medians[0] / medians[2];
    std::printf("  ratio completion/trivial %.2f (target at most 1.2: %s)\n", ratio,
                ratio <= 1.2 ? "met" : "NOT met");

    std::string command = "LD_DEBUG=libs " + shellWord(KELTO_EXECUTABLE) + " list 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    int libraries = 0, qt = 0;
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        if (text.find("calling init:") != std::string::npos) {
            ++libraries;
            if (text.find("libQt") != std::string::npos) {
                ++qt;
                std::printf("  Qt library loaded: %s", text.c_str());
            }
        }
    }
    int status = pipe ? pclose(pipe) : -1;
    // The shell says 127 when it found no executable; a listing without a keyring ends with 4.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) == 126 ||
        WEXITSTATUS(status) == 127 || libraries == 0) {
        std::fprintf(stderr, "kelto list did not run: %s\n", command.c_str());
        return 1;
    }
    std::printf("kelto list initialised %d shared libraries, %d of them Qt (target 0: %s)\n",
                libraries, qt, qt == 0 ? "met" : "NOT met");
    return 0;
}
