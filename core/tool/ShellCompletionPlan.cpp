/*
 * Plans the start-up file edit that turns on Tab completion: plan() builds the wanted text for the
 * shell and hands it to FileEdit::plan with an edit that puts it between the markers. For zsh and
 * bash that text is a short block around rcLine(), while for fish it comes from fishFileContent().
 * Both public functions get their paths from rcFile, so the candidates and the planned file agree.
 */
#include "core/files/FileEdit.h"
#include "core/files/MarkedBlock.h"
#include "core/tool/ShellCompletion.h"

namespace orrindel::ShellCompletion {
namespace {

const MarkedBlock::Markers markers{std::string(startMarker), std::string(endMarker)};

// The closure owns copies of the path and the block, so it doesn't depend on the caller's locals.
FileEdit::EditClosure markedBlockEdit(const std::filesystem::path& file, std::string block) {
    return [file, block = std::move(block)](const std::optional<Bytes>& current) {
        return MarkedBlock::apply(current, markers, file, std::nullopt, block);
    };
}

} // namespace

std::vector<std::filesystem::path> candidateFiles(const std::filesystem::path& home) {
    return {rcFile(Shell::zsh, home), rcFile(Shell::bash, home), rcFile(Shell::fish, home)};
}

FileEditPlan plan(Shell shell, const std::filesystem::path& home) {
    auto file = rcFile(shell, home);
    std::string action = "Added Tab completion for " + std::string(shellName(shell));
    if (shell != Shell::fish) {
        std::string block = std::string(startMarker) +
                            "\n# Tab completion for kelto, added by Orrindel.\n" + rcLine(shell) +
                            "\n" + std::string(endMarker);
        return FileEdit::plan(file, action, markers, markedBlockEdit(file, std::move(block)));
    }
    // The marked plan is made first because it brings the file's present bytes, which the check
    // below compares with the bare script.
    auto marked = FileEdit::plan(file, action, markers, markedBlockEdit(file, fishFileContent()));
    // A file holding only the bare script becomes the marked script, not the script twice.
    if (marked.current && *marked.current == toBytes(script(Shell::fish)))
        return FileEdit::plan(file, action, markers, fishFileContent());
    return marked;
}

} // namespace orrindel::ShellCompletion
