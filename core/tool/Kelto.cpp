#include "core/tool/Kelto.h"

#include "core/files/FreedesktopTrash.h"
#include "core/tool/Report.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <unistd.h>

namespace orrindel {
namespace {

std::filesystem::path processDirectory() {
    std::error_code error;
    auto path = std::filesystem::current_path(error);
    return error ? std::filesystem::path("/") : path;
}

Kelto::Trash userTrash(const Environment& environment) {
    auto value = [&](const char* name) -> const char* {
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
    };
    FreedesktopTrash trash(FreedesktopTrash::dataHome(value("XDG_DATA_HOME"), value("HOME")));
    return [trash](const std::filesystem::path& file, const std::filesystem::path& cameFrom) {
        return trash.moveToTrash(file, cameFrom);
    };
}

} // namespace

Kelto::Kelto(SecretStore& store, Environment environment, FileMaterializer materializer, Writer out,
             Writer err)
    : store(store), environment(std::move(environment)), materializer(std::move(materializer)),
      out(std::move(out)), err(std::move(err)),
      openImport([](const ImportRequest&) { return HandOffAnswer::none(); }),
      openExport([](const ExportRequest&) { return HandOffAnswer::none(); }),
      trash(userTrash(this->environment)), currentDirectory(processDirectory()) {
    // Another program can store two items under one project and name; the store reads the one
    // the keyring created first, and the user hears of it once per name.
    store.setDuplicateNotice(
        [err = this->err, told = std::make_shared<std::set<std::pair<std::string, std::string>>>()](
            const std::string& project, const std::string& name) {
            if (!told->emplace(project, name).second)
                return;
            err(toolLine(project + " holds more than one keyring item named " + name +
                         "; using the one the keyring created first. Orrindel lists the others "
                         "as unreadable."));
        });
    // An item another program stored with attributes or a value the bus refuses is left out of
    // the run; the run tells of it once it knows what it can of the item (see runVariables).
    store.setUnreadableNotice(
        [leftOut = unreadableLeftOut](const std::vector<UnreadableItem>& items) {
            leftOut->insert(leftOut->end(), items.begin(), items.end());
        });
}

int Kelto::reportingErrors(const std::function<int()>& body) {
    try {
        return body();
    } catch (const KeltoError& error) {
        return report(error);
    } catch (const StoreError& error) {
        auto failure = storeFailure(error);
        return report(KeltoError(failure.message, failure.exitCode));
    } catch (const std::exception& error) {
        err(toolLine(error.what()));
        return 1;
    } catch (...) {
        err(toolLine("an unknown error occurred"));
        return 1;
    }
}

int Kelto::report(const KeltoError& error) const {
    err(reportText(error));
    return error.exitCode;
}

Kelto::Failure Kelto::keyringUnavailable(const std::string& detail) {
    return {"can't read the keyring (" + detail + "). Is the computer unlocked?", 4};
}

Kelto::Failure Kelto::storeFailure(const StoreError& error) const {
    switch (error.kind()) {
    case StoreError::Case::unavailable:
        return keyringUnavailable(error.text());
    case StoreError::Case::projectNotFound: {
        // The list only names the projects: a duplicate item in one of them is not this
        // mistake's concern, so it is not told here.
        store.setDuplicateNotice({});
        std::string list;
        try {
            for (const auto& project : store.listProjects())
                list += (list.empty() ? "" : ", ") + project;
        } catch (...) {
            list = "unknown";
        }
        return {"no project \"" + error.text() + "\". Projects: " + list, 2};
    }
    default:
        return {error.message(), 1};
    }
}

} // namespace orrindel
