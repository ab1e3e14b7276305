#pragma once

#include "core/files/EnvDestination.h"
#include "core/files/ExportPlan.h"
#include "core/files/GitStatus.h"

#include <QUuid>

#include <filesystem>
#include <optional>
#include <string>

namespace orrindel {

// One open export of a project's own variables to a .env file, as the Export sheet shows it.
// Nothing is written until the user approves it after a fresh authentication.
struct ExportSession {
    QUuid id;
    std::string project;
    // The destination as the writer found it when the export opened (or after a re-check).
    EnvDestination destination;
    // Names, kinds and omissions; values are read again when the file is written.
    ExportPlan plan;
    GitStatus git = GitStatus::unknown;
    bool gitChecking = true;
    // The .gitignore line that would ignore the file; none outside a repository or when the
    // name can't be written as a rule.
    std::optional<std::string> gitignoreRule;
    std::optional<std::filesystem::path> repoRoot;
    // Shown in the danger colour.
    std::optional<std::string> problem;
    std::optional<std::string> notice;

    std::filesystem::path file() const { return destination.fileURL(); }

    friend bool operator==(const ExportSession&, const ExportSession&) = default;
};

// A .env.example write waiting for the user's confirmation: it would replace a file, or git
// has a file of that name that isn't there.
struct PendingExampleReplace {
    std::string project;
    EnvDestination destination;

    friend bool operator==(const PendingExampleReplace&, const PendingExampleReplace&) = default;
};

} // namespace orrindel
