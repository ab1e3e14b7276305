#include "core/store/Resolver.h"

#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

#include <algorithm>
#include <map>

namespace orrindel {
namespace {

void checkProject(SecretStore& store, const std::string& project) {
    auto projects = store.listProjects();
    bool known = std::any_of(projects.begin(), projects.end(),
                             [&](const std::string& p) { return namesEqual(p, project); });
    if (!known)
        throw StoreError::projectNotFound(project);
}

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
    checkProject(store_, project);
    std::map<std::string, ResolvedVariable, NameLess> byName;
    for (auto& secret : readSecrets(store_, std::string(Project::shared))) {
        std::string name = secret.name;
        byName.insert_or_assign(
            name, variable(std::move(secret), ResolvedVariable::Source::shared, false));
    }
    if (!namesEqual(project, Project::shared)) {
        for (auto& secret : readSecrets(store_, project)) {
            std::string name = secret.name;
            bool overrides = byName.contains(name);
            byName.insert_or_assign(
                name, variable(std::move(secret), ResolvedVariable::Source::project, overrides));
        }
    }
    return values(byName);
}

std::vector<ResolvedVariable> Resolver::projectVariables(const std::string& project) const {
    checkProject(store_, project);
    std::map<std::string, ResolvedVariable, NameLess> byName;
    for (auto& secret : readSecrets(store_, project)) {
        std::string name = secret.name;
        byName.insert_or_assign(
            name, variable(std::move(secret), ResolvedVariable::Source::project, false));
    }
    return values(byName);
}

} // namespace orrindel
