#pragma once

#include "app/shell/AppDelegate.h"
#include "app/shell/ShellModel.h"
#include "core/platform/AppHandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orrindel::testing {

// A model that records what the shell hands it.
struct FakeShellModel : ShellModel {
    bool onboarding = false;
    bool unsaved = false;
    std::vector<std::string> handled; // "import <link>" or "export <link>"
    // What every link is answered with.
    HandOffAnswer answer = HandOffAnswer::taken();

    bool showsOnboarding() const override { return onboarding; }
    bool hasUnsavedInput() const override { return unsaved; }
    HandOffAnswer handleImportLink(const std::string& link) override {
        handled.push_back("import " + link);
        return answer;
    }
    HandOffAnswer handleExportLink(const std::string& link) override {
        handled.push_back("export " + link);
        return answer;
    }
};

// Runs the event loop until `done` holds or the (generous) deadline passes.
inline bool spinUntil(const std::function<bool()>& done, int milliseconds = 30'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Hands a line to the application listening in the test namespace under `root`, as kelto does,
// and runs the event loop until the application answered it.
inline HandOffAnswer handOverLineAnswer(const std::filesystem::path& root,
                                        const std::string& line) {
    AppHandOff handOff{.socketFolder = (root / "runtime" / "orrindel").string(),
                       .namespaceName = "test",
                       .executable = ownExecutable(),
                       .timeLimit = std::chrono::seconds(30),
                       .startWhenAbsent = false};
    std::optional<HandOffAnswer> answer;
    std::thread peer([&] { answer = handOff.deliver(line); });
    spinUntil([&] { return answer.has_value(); }, 60'000);
    peer.join();
    return answer.value_or(HandOffAnswer::none());
}

inline bool handOverLine(const std::filesystem::path& root, const std::string& line) {
    return handOverLineAnswer(root, line).isTaken();
}

} // namespace orrindel::testing
