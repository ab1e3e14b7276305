#include "core/store/Resolver.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

#include <map>

namespace orrindel {
namespace {

// Only a project that the list of projects holds is read. That list holds "shared" and the
// names the project rule allows whose service holds a named item; reading a project's secrets
// fails with projectNotFound for one without, so the rule checked here completes the check and
// spares a listing of every project on each run. Another program can store items under any
// service, also one whose name the rule refuses.
void requireListable(const std::string& project) {
    if (!namesEqual(project, Project::shared) && !NameRule::isValidProjectName(project))
        throw StoreError::projectNotFound(project);
}

std::vector<Secret> readSecrets(SecretStore& store, const std::string& project) {
    requireListable(project);
    return store.secrets(project);
}

ResolvedVariable variable(Secret&& secret, ResolvedVariable::Source source, bool overrides) {
    return {std::move(secret.name), std::move(secret.value), std::move(secret.metadata), source,
            overrides};
}

std::vector<ResolvedVariable> values(std::map<std::string, ResolvedVariable, NameLess>& map) {
    std::vector<ResolvedVariable> result;
    result.reserve(map.size());
    for (auto& [name, v] : map)
        result.push_back(std::move(v));
    return result;
}

} // namespace

std::vector<ResolvedVariable> Resolver::resolve(const std::string& project) const {
    const bool isShared = namesEqual(project, Project::shared);
    // Read together; the project comes first, so that an unknown one is the error reported.
    std::vector<Secret> own, common;
    if (isShared) {
        common = readSecrets(store_, std::string(Project::shared));
    } else {
        requireListable(project);
        auto lists = store_.secretsOf({project, std::string(Project::shared)});
        own = std::move(lists[0]);
        common = std::move(lists[1]);
    }
    std::map<std::string, ResolvedVariable, NameLess> byName;
    for (auto& secret : common) {
        std::string name = secret.name;
        byName.insert_or_assign(
            name, variable(std::move(secret), ResolvedVariable::Source::shared, false));
    }
    if (!isShared) {
        for (auto& secret : own) {
            std::string name = secret.name;
            bool overrides = byName.contains(name);
            byName.insert_or_assign(
                name, variable(std::move(secret), ResolvedVariable::Source::project, overrides));
        }
    }
    return values(byName);
}

std::vector<ResolvedVariable> Resolver::projectVariables(const std::string& project) const {
    std::map<std::string, ResolvedVariable, NameLess> byName;
    for (auto& secret : readSecrets(store_, project)) {
        std::string name = secret.name;
        byName.insert_or_assign(
            name, variable(std::move(secret), ResolvedVariable::Source::project, false));
    }
    return values(byName);
}

} // namespace orrindel
