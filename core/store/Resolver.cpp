#include "core/store/Resolver.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

#include <map>

namespace orrindel {
namespace {

// One read per project: reading a project's secrets fails with projectNotFound when it does not
// exist, which spares a listing of every project on each run.
std::vector<Secret> readSecrets(SecretStore& store, const std::string& project) {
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
