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
};

} // namespace orrindel::testing
