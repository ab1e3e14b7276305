#pragma once

// A model over a temporary home folder for the reviewed file changes: helpers to write and read
// the user's files there and to let background answers arrive.

#include "app/filechanges/FileChangesModel.h"
#include "tests/app/support/ModelFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace orrindel::testing {

class FileChangesFixture : public ModelFixture {
  public:
    FileChangesFixture() { std::filesystem::create_directories(home()); }

    std::filesystem::path inHome(const std::string& relative) const { return home() / relative; }

    void write(const std::filesystem::path& file, const std::string& text) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // Runs the event loop until the condition holds; false after a generous deadline.
    static bool waitFor(const std::function<bool()>& condition) {
        QDeadlineTimer deadline(30'000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The model's file changes.
    FileChangesModel& area() const { return model->fileChangesArea(); }
    const PendingFileEdit& firstEdit() const { return area().pendingFileEdits().front(); }
    // The file under the agent's folder holds "# Mine"; Orrindel added its section.
    std::filesystem::path addedInstructions() {
        const auto file = inHome(".claude/CLAUDE.md");
        write(file, "# Mine");
        area().addAgentInstructions();
        area().confirmPendingFileEdit();
        area().showFileEditSummary();
        model->setAlert(std::nullopt);
        return file;
    }
};

// A plan to write `next` into `file`, which holds `current` (or does not exist).
inline FileEditPlan planFor(std::filesystem::path file, std::optional<std::string> current,
                            const std::string& next) {
    FileEditPlan plan;
    plan.file = plan.target = std::move(file);
    if (current)
        plan.current = toBytes(*current);
    plan.newBytes = toBytes(next);
    plan.action = "Added ~/.local/bin to your PATH";
    return plan;
}

} // namespace orrindel::testing
