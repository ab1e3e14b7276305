/*
 * Supplies the default bulk reads of a store, built from the single-item operations that each
 * store implements. Because they call virtual methods, a store that overrides one, such as
 * secretSummaries, also changes what contents returns. The defaults for unreadable items suit a
 * store that has none. The free function at the end maps a service name back to its project.
 */
#include "core/store/SecretStore.h"

#include "core/store/NameRule.h"
#include "core/store/StoreError.h"

namespace orrindel {

std::vector<std::string> SecretStore::accounts(const std::string& service) {
    return accountsOf(rawItems(service));
}

std::vector<std::string> SecretStore::accountsOf(std::vector<RawItem> items) {
    std::vector<std::string> result;
    result.reserve(items.size());
    for (auto& item : items)
        result.push_back(std::move(item.account));
    return result;
}

std::vector<Secret> SecretStore::secrets(const std::string& project) {
    std::vector<Secret> result;
    // Listing and reading are separate steps, so a secret deleted in between comes back empty and
    // is skipped; the result can be shorter than the listing.
    for (const auto& summary : listSecrets(project))
        if (auto secret = this->secret(project, summary.name))
            result.push_back(std::move(*secret));
    return result;
}

std::vector<std::vector<Secret>> SecretStore::secretsOf(const std::vector<std::string>& projects) {
    std::vector<std::vector<Secret>> lists;
    for (const auto& project : projects)
        lists.push_back(secrets(project));
    return lists;
}

std::vector<std::pair<std::string, std::size_t>> SecretStore::projectSecretCounts() {
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const auto& project : listProjects())
        counts.emplace_back(project, listSecrets(project).size());
    return counts;
}

std::vector<std::pair<std::string, ProjectMetadata>> SecretStore::projectsWithMetadata() {
    std::vector<std::pair<std::string, ProjectMetadata>> result;
    for (auto& project : listProjects()) {
        // The settings are fetched before the name is moved into the result; in the other order
        // the lookup would get a moved-from string.
        auto metadata = projectMetadata(project);
        result.emplace_back(std::move(project), std::move(metadata));
    }
    return result;
}

std::map<std::string, std::vector<SecretSummary>>
SecretStore::secretSummaries(const std::vector<std::string>& projects) {
    std::map<std::string, std::vector<SecretSummary>> result;
    for (const auto& project : projects)
        result[project] = listSecrets(project);
    return result;
}

std::vector<UnreadableItem> SecretStore::unreadableItems() {
    return {};
}

std::vector<std::vector<std::string>>
SecretStore::itemIds(const std::vector<std::pair<std::string, std::string>>& projectNames) {
    // One empty list for each pair asked about, so that callers can match results to pairs by
    // index.
    return std::vector<std::vector<std::string>>(projectNames.size());
}

std::optional<RawItem> SecretStore::unreadableItem(const UnreadableItem&) {
    return std::nullopt;
}

void SecretStore::deleteUnreadableItem(const UnreadableItem& item) {
    throw StoreError::secretNotFound(item.attributes.account);
}

StoreContents SecretStore::contents() {
    StoreContents contents;
    // Stays outside the try: without the projects there is nothing to return, so that error
    // reaches the caller.
    contents.projects = projectsWithMetadata();
    std::vector<std::string> names;
    for (const auto& [name, metadata] : contents.projects)
        names.push_back(name);
    try {
        contents.summaries = secretSummaries(names);
        contents.unreadable = unreadableItems();
    } catch (...) {
        contents.summariesFailure = std::current_exception();
        // The summaries may already be filled when unreadableItems is what threw; clearing them
        // keeps the rule that a set failure means empty summaries.
        contents.summaries.clear();
    }
    return contents;
}

std::optional<std::string> projectForService(const std::string& service, const SecretStore& store) {
    // These two are ruled out first, so they never count as projects even if their names begin
    // with the store prefix.
    if (service == store.trashService() || service == store.backupKeyService())
        return std::nullopt;
    const std::string prefix = store.service("");
    if (!service.starts_with(prefix))
        return std::nullopt;
    std::string rest = service.substr(prefix.size());
    // Building the service again from the remainder must give the same string; otherwise the name
    // would lead to a different service from the one asked about.
    if (!NameRule::isValidProjectName(rest) || store.service(rest) != service)
        return std::nullopt;
    return rest;
}

} // namespace orrindel
