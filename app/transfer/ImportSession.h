#pragma once

#include "app/transfer/ImportOutcome.h"
#include "core/files/ImportResult.h"

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrindel {

class ImportModel;

// What the Import sheet shows and does: a .env text from a file or the clipboard, its preview
// sorted against the chosen project, and the import. The sheet only draws this state and calls
// these operations. Everything runs on the main thread.
class ImportSession : public QObject {
    Q_OBJECT
  public:
    // The parsed entries sorted against a target project, each list in source order.
    struct Buckets {
        // Everything the import sends: adds and overwrites together.
        std::vector<ImportEntry> importable;
        std::vector<ImportEntry> adds;
        std::vector<ImportEntry> overwrites;
        // The target holds a file secret of that name.
        std::vector<ImportEntry> files;
        // The target's secret of that name has unreadable details.
        std::vector<ImportEntry> unreadable;

        friend bool operator==(const Buckets&, const Buckets&) = default;
    };

    // One section of the preview list.
    struct Section {
        std::string header;
        // A line under the header, before the rows.
        std::optional<std::string> note;
        std::vector<std::string> rows;
        // Rows are variable names, shown in a monospaced font.
        bool names = true;

        friend bool operator==(const Section&, const Section&) = default;
    };

    static constexpr std::string_view emptyPrompt =
        "Choose a .env file, or copy its contents and paste them here. Hidden files such as "
        "~/.secrets are shown in the picker.";
    static constexpr std::string_view clipboardLabel = "clipboard (cleared after import)";

    ImportSession(ImportModel& model, std::string project,
                  std::optional<std::filesystem::path> file, QObject* parent = nullptr);

    const std::string& project() const { return project_; }
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Where the preview's text came from, as the sheet shows it: a path escaped as paths are shown
    // (displayPath), or the clipboard's label.
    const std::string& source() const { return source_; }
    const std::optional<std::uint64_t>& pastedChange() const { return pastedChange_; }
    const std::optional<ImportResult>& result() const { return result_; }
    const std::string& target() const { return target_; }
    // Changing the project re-sorts the preview and clears the failure line.
    void setTarget(std::string target);
    const std::optional<std::string>& failure() const { return failure_; }
    bool imported() const { return imported_; }
    const std::optional<std::filesystem::path>& sourceFile() const { return sourceFile_; }

    Buckets buckets(const ImportResult& result,
                    const std::optional<std::string>& target = std::nullopt) const;
    // The preview's sections in display order, only those with rows; empty without a preview.
    std::vector<Section> previewSections() const;
    // The model's projects; a target that isn't one of them comes first.
    std::vector<std::string> pickerProjects() const;
    bool createsProject() const;
    // The name is not one of the model's projects: the import would create it.
    bool isNewProject(const std::string& name) const;
    // A preview exists with at least one key to import.
    bool canImport() const;
    // A preview exists that hasn't been imported: closing the window asks first.
    bool holdsInput() const { return result_.has_value() && !imported_; }

    // Runs when the sheet comes up: previews the linked file, when there is one.
    void appear();
    void parseSource(std::string_view text, std::string label);
    void readSourceFile(const std::filesystem::path& file);
    // Asks for a file with an open panel, then previews it.
    void chooseFile();
    void pasteFromClipboard();
    // Imports the current preview into the target.
    void runImport();
    void runImport(const std::string& project, const std::set<std::string>& expectedOverwrites);
    void finishImport(const ImportOutcome& outcome, const std::vector<ImportEntry>& importable,
                      const std::string& project);

  signals:
    // Any of the state above changed.
    void changed();
    // The import is complete: the sheet closes.
    void dismissRequested();

  private:
    void previewChosenFile(const std::filesystem::path& file);
    void setFailure(std::optional<std::string> failure);

    ImportModel& model_;
    std::string project_;
    std::optional<std::filesystem::path> file_;
    std::string source_;
    std::optional<std::uint64_t> pastedChange_;
    std::optional<ImportResult> result_;
    std::string target_;
    std::optional<std::string> failure_;
    bool imported_ = false;
    std::optional<std::filesystem::path> sourceFile_;
};

} // namespace orrindel
