/*
 * Runs one Import sheet, from reading .env text to the result of the import. Files and the
 * clipboard both end in parseSource, which keeps the parsed result. The preview, the import
 * button's state and the import itself each sort that result afresh through buckets, so they
 * follow the target project and the secrets loaded at the time. runImport hands the importable
 * keys to the model, and finishImport either asks for the sheet to close or keeps it open with a
 * failure text.
 */
#include "app/transfer/ImportSession.h"

#include "app/model/Clipboard.h"
#include "app/model/DisplayPath.h"
#include "app/model/Panels.h"
#include "app/model/ShownText.h"
#include "app/transfer/ChosenFile.h"
#include "app/transfer/ImportHost.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/TransferTexts.h"
#include "core/files/EnvFile.h"
#include "core/files/EnvImporter.h"

#include <QPointer>

#include <algorithm>

namespace orrindel {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::vector<std::string> namesOf(const std::vector<ImportEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.name);
    return names;
}

std::string counted(std::string_view header, std::size_t count) {
    return std::string(header) + " (" + std::to_string(count) + ")";
}

// The separator goes in only once there is text before it, so leading empty parts leave no trace:
// an empty part and "A" give "A".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

} // namespace

// The file is only remembered here; appear reads it. The target starts as a copy of the member
// project_, because the parameter has been moved from by then, so project_ must be initialised
// before target_.
ImportSession::ImportSession(ImportModel& model, std::string project,
                             std::optional<std::filesystem::path> file, QObject* parent)
    : QObject(parent), model_(model), project_(std::move(project)), file_(std::move(file)),
      target_(project_) {}

// The failure spoke of the earlier target, so it goes. The parsed result stays and is sorted
// against the new project when next asked for.
void ImportSession::setTarget(std::string target) {
    target_ = std::move(target);
    failure_.reset();
    emit changed();
}

void ImportSession::setFailure(std::optional<std::string> failure) {
    failure_ = std::move(failure);
    emit changed();
}

// Sorts the entries by what the project already holds under each name; without a target argument
// it uses the sheet's own. Each importable entry is also in adds or overwrites. With A stored as
// text and B as a file, the entries A, B and C give importable A and C, overwrites A, adds C and
// files B.
ImportSession::Buckets ImportSession::buckets(const ImportResult& result,
                                              const std::optional<std::string>& target) const {
    const std::string& project = target ? *target : target_;
    std::set<std::string> all, files, unreadable;
    for (const auto& summary : model_.host().allSummaries()) {
        if (summary.project != project)
            continue;
        all.insert(summary.name);
        // Unreadable wins over file, so a name lands in only one of the two sets.
        if (summary.isReadOnly)
            unreadable.insert(summary.name);
        else if (summary.metadata.kind == SecretKind::file)
            files.insert(summary.name);
    }
    Buckets sorted;
    for (const auto& entry : result.entries) {
        if (files.count(entry.name)) {
            sorted.files.push_back(entry);
        } else if (unreadable.count(entry.name)) {
            sorted.unreadable.push_back(entry);
        } else {
            sorted.importable.push_back(entry);
            (all.count(entry.name) ? sorted.overwrites : sorted.adds).push_back(entry);
        }
    }
    return sorted;
}

std::vector<ImportSession::Section> ImportSession::previewSections() const {
    std::vector<Section> sections;
    if (!result_)
        return sections;
    const Buckets sorted = buckets(*result_);
    // Leaves out a section without rows, so no header with a count of 0 appears. The last argument
    // is false for rows that are sentences, not names.
    auto add = [&](std::string header, std::optional<std::string> note,
                   std::vector<std::string> rows, bool names = true) {
        if (!rows.empty())
            sections.push_back({std::move(header), std::move(note), std::move(rows), names});
    };
    add(counted("Will add", sorted.adds.size()), std::nullopt, namesOf(sorted.adds));
    add(counted("Will overwrite", sorted.overwrites.size()), std::nullopt,
        namesOf(sorted.overwrites));
    add(counted("Stored as files, won't be replaced", sorted.files.size()),
        "Import only replaces text values. Update file secrets in their detail view.",
        namesOf(sorted.files));
    add(counted("Couldn't be changed", sorted.unreadable.size()), std::nullopt,
        namesOf(sorted.unreadable));
    std::vector<std::string> skipped;
    for (const auto& line : result_->skipped)
        skipped.push_back("Line " + std::to_string(line.line) +
                          (line.label.empty() ? "" : " " + line.label) + ": " + line.reason);
    add(counted("Skipped", skipped.size()), std::nullopt, skipped, false);
    add(counted("Check after import", result_->needsReview.size()),
        TransferTexts::checkAfterImportNote(result_->needsReview.size()), result_->needsReview);
    // All names share one row, so the header has no count. The check is needed because joining no
    // names gives one empty row, which add would not leave out.
    if (!result_->duplicates.empty())
        add("Defined more than once, last value used", std::nullopt,
            {joined(result_->duplicates, ", ")});
    return sections;
}

std::vector<std::string> ImportSession::pickerProjects() const {
    std::vector<std::string> projects = model_.host().projects();
    // A target that doesn't exist yet goes first in the list, so the picker can show it as the
    // current choice.
    if (createsProject())
        projects.insert(projects.begin(), target_);
    return projects;
}

bool ImportSession::createsProject() const {
    return isNewProject(target_);
}

bool ImportSession::isNewProject(const std::string& name) const {
    const auto& projects = model_.host().projects();
    return std::find(projects.begin(), projects.end(), name) == projects.end();
}

// False before anything was parsed, and also when every key found is held by a file or unreadable
// secret.
bool ImportSession::canImport() const {
    return result_ && !buckets(*result_).importable.empty();
}

void ImportSession::appear() {
    if (file_)
        readSourceFile(*file_);
}

void ImportSession::parseSource(std::string_view text, std::string label) {
    // Editors on some systems save UTF-8 with a byte-order mark; it belongs to no variable name.
    if (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());
    // The result is replaced even when no entries were found, so the preview can still list the
    // skipped lines beside the failure.
    result_ = EnvImporter::parse(text);
    source_ = std::move(label);
    if (result_->entries.empty())
        failure_ = "No KEY=value lines found.";
    else
        failure_.reset();
    emit changed();
}

void ImportSession::readSourceFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = EnvFile::read(file);
    } catch (const EnvFile::Problem& problem) {
        // Returns before any source field is touched, so a file that can't be read leaves the
        // earlier preview in place.
        setFailure("Couldn't preview it: " + problem.message(displayPath(file)) + ".");
        return;
    }
    // The text no longer comes from the clipboard, so a finished import must not clear it.
    pastedChange_.reset();
    sourceFile_ = file;
    parseSource(text, displayPath(file));
}

void ImportSession::chooseFile() {
    PanelRequest request;
    request.showHiddenFiles = true;
    request.chooseFiles = true;
    request.chooseFolders = false;
    request.startFolder = model_.home();
    request.prompt = "Preview";
    // The panel may answer after the sheet has gone; the pointer is null by then and the answer is
    // dropped. A cancelled panel gives no file and changes nothing.
    QPointer<ImportSession> self(this);
    model_.panels().runOpenPanel(request, [self](std::optional<std::filesystem::path> chosen) {
        if (self && chosen)
            self->previewChosenFile(*chosen);
    });
}

// Takes the same steps as readSourceFile, but reads through ChosenFile, words text that isn't
// UTF-8 separately, and labels the source with the file's own path.
void ImportSession::previewChosenFile(const std::filesystem::path& file) {
    std::string text;
    try {
        text = ChosenFile::read(file);
    } catch (const EnvFile::Problem& problem) {
        if (problem.kind() == EnvFile::Problem::Case::notText)
            setFailure("Couldn't read " + shownText(file.filename().string()) + " as UTF-8 text.");
        else
            setFailure("Couldn't preview it: " + problem.message(displayPath(file)) + ".");
        return;
    }
    pastedChange_.reset();
    sourceFile_ = file;
    parseSource(text, shownText(file.string()));
}

void ImportSession::pasteFromClipboard() {
    Clipboard& clipboard = model_.clipboard();
    std::optional<QString> text = clipboard.text();
    if (!text || text->isEmpty()) {
        setFailure("The clipboard has no text. Copy the .env contents first.");
        return;
    }
    // Remembered so that finishImport can tell whether the clipboard has changed since. Dropping
    // the source file keeps the closing alert about a file from appearing for pasted text.
    pastedChange_ = clipboard.generation();
    sourceFile_.reset();
    parseSource(text->toStdString(), std::string(clipboardLabel));
}

void ImportSession::runImport() {
    if (!result_)
        return;
    // The names that would be replaced as the summaries stand now; the model refuses to replace a
    // stored secret outside this set.
    std::set<std::string> overwrites;
    for (const auto& entry : buckets(*result_).overwrites)
        overwrites.insert(entry.name);
    runImport(target_, overwrites);
}

void ImportSession::runImport(const std::string& project,
                              const std::set<std::string>& expectedOverwrites) {
    if (!result_)
        return;
    // Sorted for the given project, which need not be the target. Keys that can't be imported are
    // left out here, so the outcome can be measured against this list's size.
    const std::vector<ImportEntry> importable = buckets(*result_, project).importable;
    auto outcome = model_.importKeys(importable, project, expectedOverwrites);
    if (!outcome) {
        // The sheet shows the reason itself, so the message is copied out before the alert is
        // cleared. The fallback covers a project that wasn't created without an alert saying why.
        std::string message = model_.host().alert() ? model_.host().alert()->message
                                                    : "Couldn't create " + project + ".";
        model_.host().setAlert(std::nullopt);
        setFailure(std::move(message));
        return;
    }
    finishImport(*outcome, importable, project);
}

void ImportSession::finishImport(const ImportOutcome& outcome,
                                 const std::vector<ImportEntry>& importable,
                                 const std::string& project) {
    // Keys whose value was already stored count too: of 3 keys, 2 written and 1 unchanged make a
    // full import.
    if (outcome.imported == static_cast<int>(importable.size())) {
        Clipboard& clipboard = model_.clipboard();
        // Clears the pasted secrets only while the clipboard is unchanged; something copied since
        // then stays.
        if (pastedChange_ && clipboard.generation() == *pastedChange_)
            clipboard.clear();
        imported_ = true;
        emit changed();
        // The session is still used after this signal, so a listener must not delete it on the
        // spot. The alert about the file is set only after the sheet was asked to close.
        emit dismissRequested();
        if (sourceFile_) {
            const std::string count = std::to_string(outcome.imported);
            model_.host().setAlert(AppAlert::make(
                "Imported " + count + (outcome.imported == 1 ? " secret" : " secrets") + " into " +
                    project,
                TransferTexts::importedFileStillHolds(displayPath(*sourceFile_),
                                                      static_cast<std::size_t>(outcome.imported))));
        }
        return;
    }
    // After a partial import the sheet stays open and gathers everything into one text: the notes
    // on names left alone, then the message of the host's alert if there is one. With neither, it
    // gives the count, such as "Imported 2 of 3."
    std::vector<std::string> sentences =
        ImportModel::importSkippedNotes(outcome.files, outcome.unreadable, outcome.appeared);
    if (!model_.host().alert()) {
        if (sentences.empty())
            sentences.push_back("Imported " + std::to_string(outcome.imported) + " of " +
                                std::to_string(importable.size()) + ".");
    } else {
        sentences.push_back(model_.host().alert()->message);
    }
    // The alert's message is now part of the sheet's failure, so the alert is withdrawn rather
    // than shown twice.
    model_.host().setAlert(std::nullopt);
    setFailure(joined(sentences, " "));
}

} // namespace orrindel
