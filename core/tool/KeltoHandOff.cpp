#include "core/store/Resolver.h"
#include "core/tool/EnvName.h"
#include "core/tool/HandOffTarget.h"
#include "core/tool/Kelto.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindel {
namespace {

const KeltoError couldNotOpen("couldn't open Orrindel", 5);

// Checks that the import file is a readable .env file; the tool never reads it.
void checkImportFile(const std::filesystem::path& file) {
    std::string shown = file.string();
    char resolvedBuffer[PATH_MAX];
    std::string resolved = realpath(shown.c_str(), resolvedBuffer) ? resolvedBuffer : shown;
    std::string name = std::filesystem::path(resolved).filename().string();
    if (!isEnvName(name))
        throw KeltoError(name + " isn't a .env file (.env, .env.<name> or <name>.env)", 2);
    int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EPERM || errno == EACCES)
            throw KeltoError(shown + " can't be read (check its permissions)", 2);
        if (errno == ENOENT)
            throw KeltoError("no file at " + shown, 2);
        throw KeltoError(shown + " isn't a file", 2);
    }
    struct stat status {};
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    if (!regular)
        throw KeltoError(shown + " isn't a file", 2);
    if (status.st_size > 1'000'000)
        throw KeltoError(shown + " is larger than 1 MB", 2);
}

std::string linksResolved(const std::filesystem::path& file) {
    char buffer[PATH_MAX];
    return realpath(file.c_str(), buffer) ? std::string(buffer) : file.string();
}

} // namespace

int Kelto::importEnv(const std::vector<std::string>& arguments) const {
    auto target = ImportTarget::resolve(arguments, currentDirectory);
    checkImportFile(target.file);
    ImportRequest request;
    request.project = target.project;
    request.path = linksResolved(target.file);
    request.namespaceName = handOffNamespace(environment);
    if (!openImport(request))
        throw couldNotOpen;
    out("Opened in Orrindel: review and click Import.\n");
    return 0;
}

int Kelto::exportEnv(const std::vector<std::string>& arguments, bool example, bool replace) const {
    auto target = ExportTarget::resolve(arguments, currentDirectory, store.listProjects());
    if (!example) {
        ExportRequest request;
        request.project = target.project;
        request.path = target.file.string();
        request.namespaceName = handOffNamespace(environment);
        if (!openExport(request))
            throw couldNotOpen;
        out("Opened in Orrindel: review and click Export.\n");
        return 0;
    }
    (void)replace;
    throw KeltoError("writing .env.example files isn't available in this build", 1);
}

} // namespace orrindel
