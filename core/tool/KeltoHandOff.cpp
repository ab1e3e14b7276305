/*
 * Carries out the import and export commands, starting from the project and file that
 * HandOffTarget resolves. Import and plain export build a request, refuse a path with control
 * characters and pass the request to the application through openImport or openExport. An export
 * with `example` involves no application: it renders the names a run would pass on and writes the
 * file itself. Failures leave as exceptions, so a returned 0 means that the request was taken or
 * the file written.
 */
#include "core/files/EnvFile.h"
#include "core/files/EnvFileWriter.h"
#include "core/files/EnvWriter.h"
#include "core/store/Resolver.h"
#include "core/tool/DisplayName.h"
#include "core/tool/HandOffTarget.h"
#include "core/tool/Kelto.h"
#include "core/tool/RunVariables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace orrindel {
namespace {

// Status 5 tells an application that gave no answer from one that refused, which ends with status
// 1.
const KeltoError couldNotOpen("couldn't open Orrindel", 5);

// "Opened in Orrindel: …" only when the application opened it; its refusal in its own words.
void reportAnswer(const Kelto& tool, const HandOffAnswer& answer, const char* action) {
    // Returns only for `taken` and throws for the other two kinds, which is why the callers can
    // return 0 straight after it.
    switch (answer.kind) {
    case HandOffAnswer::Kind::taken:
        tool.out(std::string("Opened in Orrindel: review and click ") + action + ".\n");
        return;
    case HandOffAnswer::Kind::refused:
        throw KeltoError(answer.reason, 1);
    case HandOffAnswer::Kind::none:
        throw couldNotOpen;
    }
}

// Checks that the import file is a readable .env file; the tool never reads it.
void checkImportFile(const std::filesystem::path& file) {
    // The translation gives the problem status 2; the generic handlers in Kelto::reportingErrors
    // would end with 1.
    try {
        EnvFile::open(file);
    } catch (const EnvFile::Problem& problem) {
        throw KeltoError(problem.message(file.string()), 2);
    }
}

// The application refuses a link whose path holds one, so the tool says why before handing it on.
void refuseControlCharacters(const std::string& path) {
    if (holdsControlCharacter(path))
        throw KeltoError("the path " + path +
                             " holds a control character, so Orrindel can't open it. Rename the "
                             "file or its folder.",
                         2);
}

std::string linksResolved(const std::filesystem::path& file) {
    // realpath may write up to PATH_MAX bytes, so the buffer must not be smaller.
    char buffer[PATH_MAX];
    // When realpath fails, for example because the file has gone since it was checked, the path is
    // used with its links unresolved.
    return realpath(file.c_str(), buffer) ? std::string(buffer) : file.string();
}

} // namespace

int Kelto::importEnv(const std::vector<std::string>& arguments) const {
    auto target = ImportTarget::resolve(arguments, currentDirectory);
    // Comes before the hand-off, so that a file that can't be opened is reported in the terminal
    // and the application isn't asked at all.
    checkImportFile(target.file);
    ImportRequest request;
    request.project = target.project;
    request.path = linksResolved(target.file);
    // Must follow linksResolved: the target of a symbolic link can hold a control character that
    // the typed path doesn't.
    refuseControlCharacters(request.path);
    request.namespaceName = handOffNamespace(environment);
    reportAnswer(*this, openImport(request), "Import");
    return 0;
}

int Kelto::exportEnv(const std::vector<std::string>& arguments, bool example, bool replace) const {
    // The projects are listed before any word is checked, so a keyring that can't be read is
    // reported ahead of a mistyped project or file.
    auto target = ExportTarget::resolve(arguments, currentDirectory, store.listProjects());
    if (!example) {
        ExportRequest request;
        request.project = target.project;
        // Unlike import, the path keeps its symbolic links, and nothing here requires the file to
        // exist.
        request.path = target.file.string();
        refuseControlCharacters(request.path);
        request.namespaceName = handOffNamespace(environment);
        reportAnswer(*this, openExport(request), "Export");
        return 0;
    }
    return writeExample(target, replace);
}

int Kelto::writeExample(const ExportTarget& target, bool replace) const {
    // Without a typed file, target.file is the default .env, so the example goes beside it:
    // /work/.env gives /work/.env.example. A typed name is used as it is.
    auto file = target.explicitFile ? target.file : target.file.parent_path() / ".env.example";
    // The store's unreadable notice appends to this shared list while secrets are read. Clearing
    // it just before the read leaves only this project's items for runVariables.
    unreadableLeftOut->clear();
    auto own = Resolver(store).projectVariables(target.project);
    // The names a run of the project's own secrets passes on, whatever the environment.
    auto variables = runVariables(store, target.project, std::move(own), *unreadableLeftOut, {},
                                  NamesShown::variableNamesOnly, err)
                         .variables;
    // Reading and rendering finish before the destination is looked at, so a keyring failure comes
    // before an existing file could be moved.
    auto rendered = EnvWriter::render(variables, target.project, EnvExportKind::example,
                                      Date::now(), EnvWriter::currentTimeZone());
    try {
        auto destination = EnvFileWriter::destination(file);
        // This KeltoError passes the handler below, which catches only EnvWriteError.
        if (destination.existing && !replace)
            throw KeltoError(destination.name + " already exists. Add --replace to move it to the "
                                                "Trash and write a new one.",
                             2);
        // The replace argument is true only when there is a file to move, so --replace on a new
        // name simply writes it.
        EnvFileWriter::write(rendered.text, destination, destination.existing && replace, 0644,
                             trash);
        out("Wrote " + escapedText(destination.name) + " with " +
            EnvWriter::keyCountText(static_cast<long long>(rendered.plan.keys.size())) + " for " +
            target.project + ".\n");
    } catch (const EnvWriteError& error) {
        // No preview opened here: what changed, changed while the tool was writing.
        if (error.kind() == EnvWriteError::Case::changedSincePreview)
            throw KeltoError(error.first() +
                                 " or its folder changed while kelto was writing it. Check it "
                                 "and run the command again.",
                             2);
        throw KeltoError(error.what(), 2);
    }
    return 0;
}

} // namespace orrindel
