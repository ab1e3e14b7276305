/*
 * Keeps projects, secrets and raw items in maps behind one mutex. A project has its secrets in
 * items_, its settings in projectMeta_ and, when it has a marker, its name in markers_; a name in
 * markers_ always has an entry in items_ too. Raw calls on a service with the prefix are
 * translated into reads and writes of these maps, with labels in labels_, while other services go
 * to rawStore_, which keeps items whole. One thread can't take the mutex twice, so the private
 * helpers rely on the caller holding it, and public methods call each other only while they don't
 * hold it.
 */
#include "core/store/InMemoryStore.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"

#include <algorithm>
#include <tuple>

namespace orrindel {
namespace {

using Lock = std::lock_guard<std::mutex>;

// The dot in the prefix matters: "mem.api" belongs to a project, while "mem-trash" does not and
// goes to rawStore_.
bool isProjectService(const std::string& service) {
    return service.starts_with(InMemoryStore::prefix);
}

// Needs a service that passed isProjectService, since it cuts the prefix off unchecked: "mem.api"
// gives "api".
std::string projectOf(const std::string& service) {
    return service.substr(std::char_traits<char>::length(InMemoryStore::prefix));
}

bool isMarker(const std::string& account) {
    return account == Project::markerAccount;
}

// No JSON stays no generic attribute, rather than becoming an empty one.
std::optional<Bytes> encode(const std::optional<std::string>& json) {
    if (!json)
        return std::nullopt;
    return toBytes(*json);
}

// A missing attribute and one that can't be decoded both give default metadata, so a raw item is
// accepted either way.
SecretMetadata metadataFrom(const std::optional<Bytes>& generic) {
    if (!generic)
        return SecretMetadata{};
    return decodeSecretMetadata(*generic).value_or(SecretMetadata{});
}

void sortByAccount(std::vector<RawItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const RawItem& a, const RawItem& b) {
        return nameLess(a.account, b.account);
    });
}

} // namespace

InMemoryStore::InMemoryStore() {
    // The shared project exists from the start without a marker, so the methods that remove
    // emptied projects have to exempt it by name.
    items_[std::string(Project::shared)];
}

// The NUL keeps the two parts apart: without it "ab" with "c" and "a" with "bc" would share a key.
// unreadableItems also uses this key to identify its items.
std::string InMemoryStore::labelKey(const std::string& service, const std::string& account) {
    std::string key = service;
    key.push_back('\0');
    return key + account;
}

std::optional<std::string> InMemoryStore::label(const std::string& service,
                                                const std::string& account) const {
    auto it = labels_.find(labelKey(service, account));
    if (it == labels_.end())
        return std::nullopt;
    return it->second;
}

bool InMemoryStore::projectExistsLocked(const std::string& project) const {
    auto it = items_.find(project);
    if (it == items_.end())
        return false;
    // From here on the name has an entry in items_. These three kinds of project count whatever
    // the entry holds, even only unnamed items.
    if (project == Project::shared || !NameRule::isValidProjectName(project) ||
        markers_.contains(project))
        return true;
    // Items another program left without a name make no project.
    return it->second.empty() ||
           std::any_of(it->second.begin(), it->second.end(),
                       [](const auto& entry) { return !entry.first.empty(); });
}

std::vector<std::string> InMemoryStore::listProjects() {
    Lock lock(lock_);
    std::vector<std::string> names;
    // Names the rule refuses are left out here; unreadableItems reports what they hold.
    for (const auto& [name, secrets] : items_)
        if (NameRule::isValidProjectName(name) && projectExistsLocked(name))
            names.push_back(name);
    return Project::listOrder(names);
}

std::vector<SecretSummary> InMemoryStore::listSecrets(const std::string& project) {
    Lock lock(lock_);
    // Looks in items_ directly, so a project that listProjects leaves out for its unnamed items
    // gives an empty list here, not an error.
    auto it = items_.find(project);
    if (it == items_.end())
        throw StoreError::projectNotFound(project);
    std::vector<SecretSummary> result;
    for (const auto& [name, secret] : it->second)
        if (!name.empty())
            result.push_back(SecretSummary::from(secret));
    return result;
}

// The pointer leads into the map, so it may be used only while the lock is held and the entry is
// not erased.
Secret* InMemoryStore::storedSecret(const std::string& project, const std::string& name) {
    auto it = items_.find(project);
    if (it == items_.end())
        return nullptr;
    auto found = it->second.find(name);
    return found == it->second.end() ? nullptr : &found->second;
}

std::optional<Secret> InMemoryStore::secret(const std::string& project, const std::string& name) {
    Lock lock(lock_);
    // Returns a copy made under the lock, so later writes don't reach the caller's secret.
    if (const Secret* stored = storedSecret(project, name))
        return *stored;
    return std::nullopt;
}

InMemoryStore::Secrets& InMemoryStore::projectToWrite(const Secret& secret) {
    // The name is checked first: a bad name in a missing project is reported as a bad name.
    if (!NameRule::isValidVariableName(secret.name))
        throw StoreError::invalidName(secret.name);
    auto it = items_.find(secret.project);
    if (it == items_.end())
        throw StoreError::projectNotFound(secret.project);
    return it->second;
}

void InMemoryStore::saveSecret(const Secret& secret) {
    Lock lock(lock_);
    projectToWrite(secret).insert_or_assign(secret.name, secret);
}

void InMemoryStore::deleteSecret(const std::string& project, const std::string& name) {
    Lock lock(lock_);
    auto it = items_.find(project);
    // A missing project or secret is no error here, unlike in deleteRawItem.
    if (it == items_.end())
        return;
    it->second.erase(name);
    // A project without a marker lasts only as long as its secrets, so it goes with the last one.
    // The shared project and marked ones stay, empty.
    if (project != Project::shared && !markers_.contains(project) && it->second.empty())
        items_.erase(it);
}

void InMemoryStore::updateMetadata(const std::string& project, const std::string& name,
                                   const SecretMetadata& metadata) {
    Lock lock(lock_);
    Secret* stored = storedSecret(project, name);
    if (!stored)
        throw StoreError::secretNotFound(name);
    stored->metadata = metadata;
}

void InMemoryStore::moveSecret(const std::string& project, const std::string& name,
                               const std::string& toProject, const std::string& toName) {
    Lock lock(lock_);
    // All checks come before the first change, so a refused move leaves both projects as they
    // were.
    if (!NameRule::isValidVariableName(toName))
        throw StoreError::invalidName(toName);
    auto target = items_.find(toProject);
    if (target == items_.end())
        throw StoreError::projectNotFound(toProject);
    auto source = items_.find(project);
    if (source == items_.end() || !source->second.contains(name))
        throw StoreError::secretNotFound(name);
    // Has to come before the check for a taken name, or moving a secret onto itself would fail
    // because it finds itself there.
    if (namesEqual(project, toProject) && namesEqual(name, toName))
        return;
    if (target->second.contains(toName))
        throw StoreError::secretExists(toName);
    // Taking the node out lets the value be moved instead of copied. The secret carries its
    // project and name besides the map keys, so both must be rewritten before it goes in under the
    // new key.
    auto node = source->second.extract(name);
    Secret moved = std::move(node.mapped());
    moved.project = toProject;
    moved.name = toName;
    target->second.insert_or_assign(toName, std::move(moved));
}

void InMemoryStore::createProject(const std::string& project) {
    Lock lock(lock_);
    // Checked before the name rule, so a refused name that already holds items is reported as
    // existing, not as invalid.
    if (projectExistsLocked(project))
        throw StoreError::projectExists(project);
    if (!NameRule::isValidProjectName(project))
        throw StoreError::invalidName(project);
    // Unnamed items another program left under the name stay there.
    items_[project];
    // The marker is what lets the new project exist without secrets and outlive the last one it
    // gets.
    markers_.insert(project);
}

void InMemoryStore::renameProject(const std::string& project, const std::string& newName) {
    Lock lock(lock_);
    if (project == Project::shared)
        throw StoreError::sharedIsProtected();
    auto it = items_.find(project);
    if (it == items_.end())
        throw StoreError::projectNotFound(project);
    // Once this and the name rule pass, an entry left under the new name can hold only items
    // without a name.
    if (projectExistsLocked(newName))
        throw StoreError::projectExists(newName);
    if (!NameRule::isValidProjectName(newName))
        throw StoreError::invalidName(newName);

    // The items another program left under the new name without one stay among the moved ones.
    Secrets renamed;
    // The new set is built in a copy, so that a clash found in the loop throws before anything in
    // the store has changed.
    if (auto left = items_.find(newName); left != items_.end())
        renamed = left->second;
    for (auto& [name, secret] : it->second) {
        // Can happen only when both projects hold an item without a name, as nothing else is left
        // under the new one.
        if (renamed.contains(name))
            throw StoreError::projectExists(newName);
        Secret copy = secret;
        copy.project = newName;
        renamed.insert_or_assign(name, std::move(copy));
    }
    // The old entry goes only now, after the loop has read all its secrets through the iterator.
    items_.erase(project);
    items_.insert_or_assign(newName, std::move(renamed));

    auto meta = projectMeta_.extract(project);
    // Settings move along. A project without any must not take on settings kept under the new
    // name, so those are erased.
    if (meta)
        projectMeta_.insert_or_assign(newName, std::move(meta.mapped()));
    else
        projectMeta_.erase(newName);
    // Only a project that had a marker gets one under the new name; an unmarked one still
    // disappears with its last secret.
    if (markers_.erase(project))
        markers_.insert(newName);
}

// Differs from saveSecret only in refusing a taken name. Check and insertion share one lock, so no
// other thread can add the name in between.
void InMemoryStore::addSecret(const Secret& secret) {
    Lock lock(lock_);
    Secrets& secrets = projectToWrite(secret);
    if (secrets.contains(secret.name))
        throw StoreError::secretExists(secret.name);
    secrets.insert_or_assign(secret.name, secret);
}

ProjectMetadata InMemoryStore::projectMetadata(const std::string& project) {
    Lock lock(lock_);
    if (!items_.contains(project))
        throw StoreError::projectNotFound(project);
    auto it = projectMeta_.find(project);
    // A project without stored settings reads as one with default settings.
    return it == projectMeta_.end() ? ProjectMetadata{} : it->second;
}

void InMemoryStore::setProjectMetadata(const ProjectMetadata& metadata,
                                       const std::string& project) {
    Lock lock(lock_);
    if (!items_.contains(project))
        throw StoreError::projectNotFound(project);
    projectMeta_.insert_or_assign(project, metadata);
    // Settings appear in the raw items only through the marker, so saving them has to create it.
    // From then on the project also survives the loss of its last secret.
    markers_.insert(project);
}

// Always gives an item, which is why rawItemsLocked can dereference the result unchecked. Metadata
// that can't be encoded leaves the generic attribute out.
std::optional<RawItem> InMemoryStore::secretItem(const std::string& service,
                                                 const Secret& secret) const {
    return RawItem{service, secret.name, label(service, secret.name), secret.value,
                   encode(tryEncodeSecretMetadata(secret.metadata))};
}

// Builds the marker from markers_ and projectMeta_: the value is empty and the settings are the
// generic attribute, default ones if none are stored.
std::optional<RawItem> InMemoryStore::markerItem(const std::string& service,
                                                 const std::string& project) const {
    if (!items_.contains(project) || !markers_.contains(project))
        return std::nullopt;
    auto meta = projectMeta_.find(project);
    ProjectMetadata settings = meta == projectMeta_.end() ? ProjectMetadata{} : meta->second;
    std::string account(Project::markerAccount);
    return RawItem{
        service, account, label(service, account), {}, encode(tryEncodeProjectMetadata(settings))};
}

std::vector<RawItem> InMemoryStore::rawItemsLocked(const std::string& service) const {
    std::vector<RawItem> result;
    if (isProjectService(service)) {
        std::string project = projectOf(service);
        if (auto marker = markerItem(service, project))
            result.push_back(std::move(*marker));
        if (auto it = items_.find(project); it != items_.end())
            for (const auto& [name, secret] : it->second)
                result.push_back(*secretItem(service, secret));
    } else if (auto it = rawStore_.find(service); it != rawStore_.end()) {
        for (const auto& [account, item] : it->second)
            result.push_back(item);
    }
    // The marker was put in first and has to be sorted in among the secrets by account.
    sortByAccount(result);
    return result;
}

std::vector<RawItem> InMemoryStore::rawItems(const std::string& service) {
    Lock lock(lock_);
    return rawItemsLocked(service);
}

std::vector<std::string> InMemoryStore::accounts(const std::string& service) {
    Lock lock(lock_);
    return accountsOf(rawItemsLocked(service));
}

std::vector<RawAttributes> InMemoryStore::rawAttributes(const std::string& service) {
    std::vector<RawItem> items;
    {
        // Only the copying needs the lock; the attributes are then worked out from the copies
        // after it is released.
        Lock lock(lock_);
        items = rawItemsLocked(service);
    }
    std::vector<RawAttributes> result;
    result.reserve(items.size());
    for (const auto& item : items)
        result.push_back(RawAttributes::of(item));
    return result;
}

std::optional<RawItem> InMemoryStore::rawItem(const std::string& service,
                                              const std::string& account) {
    Lock lock(lock_);
    if (isProjectService(service)) {
        std::string project = projectOf(service);
        // The marker is not in items_, so its account has to be recognized before secrets are
        // looked up.
        if (isMarker(account))
            return markerItem(service, project);
        if (const Secret* stored = storedSecret(project, account))
            return secretItem(service, *stored);
        return std::nullopt;
    }
    auto it = rawStore_.find(service);
    if (it == rawStore_.end())
        return std::nullopt;
    auto found = it->second.find(account);
    if (found == it->second.end())
        return std::nullopt;
    return found->second;
}

void InMemoryStore::addRawItem(const RawItem& item) {
    Lock lock(lock_);
    const auto& service = item.service;
    const auto& account = item.account;
    if (!isProjectService(service)) {
        // Other services need no setting up: the first item added creates the entry.
        auto& accounts = rawStore_[service];
        if (accounts.contains(account))
            throw StoreError::secretExists(account);
        accounts.insert_or_assign(account, item);
        return;
    }
    std::string project = projectOf(service);
    if (isMarker(account)) {
        if (markers_.contains(project))
            throw StoreError::secretExists(account);
        // Adding a marker creates the project when needed, while adding a secret below requires
        // it. Whoever puts a whole project back must therefore add the marker first.
        items_[project];
        markers_.insert(project);
        std::optional<ProjectMetadata> settings;
        if (item.generic)
            settings = decodeProjectMetadata(*item.generic);
        // An absent or undecodable attribute means default settings, and any earlier ones are
        // dropped.
        if (settings)
            projectMeta_.insert_or_assign(project, *settings);
        else
            projectMeta_.erase(project);
    } else {
        auto it = items_.find(project);
        if (it == items_.end())
            throw StoreError::projectNotFound(project);
        if (it->second.contains(account))
            throw StoreError::secretExists(account);
        // The account is not held to the name rule, unlike in projectToWrite, so items without a
        // name can get in here and show up in unreadableItems.
        it->second.insert_or_assign(
            account, Secret{project, account, item.value, metadataFrom(item.generic)});
    }
    // Without the erasing, an item with no label would take on one left by an earlier item of the
    // same service and account.
    if (item.label)
        labels_.insert_or_assign(labelKey(service, account), *item.label);
    else
        labels_.erase(labelKey(service, account));
}

// Replaces value and generic attribute of an item that must already exist; its label stays as it
// is, even if the given item has another.
void InMemoryStore::updateRawItem(const RawItem& item) {
    Lock lock(lock_);
    const auto& service = item.service;
    const auto& account = item.account;
    if (!isProjectService(service)) {
        auto it = rawStore_.find(service);
        if (it == rawStore_.end() || !it->second.contains(account))
            throw StoreError::secretNotFound(account);
        auto& stored = it->second.at(account);
        stored.value = item.value;
        stored.generic = item.generic;
        return;
    }
    std::string project = projectOf(service);
    if (isMarker(account)) {
        if (!markers_.contains(project) || !items_.contains(project))
            throw StoreError::secretNotFound(account);
        // For a marker, no generic attribute means the settings stay, while an undecodable one
        // resets them to the defaults.
        if (!item.generic)
            return;
        if (auto settings = decodeProjectMetadata(*item.generic))
            projectMeta_.insert_or_assign(project, *settings);
        else
            projectMeta_.erase(project);
        return;
    }
    Secret* stored = storedSecret(project, account);
    if (!stored)
        throw StoreError::secretNotFound(account);
    stored->value = item.value;
    // The same holds for a secret: an absent attribute keeps its metadata, an undecodable one
    // resets it.
    if (item.generic)
        stored->metadata = metadataFrom(item.generic);
}

void InMemoryStore::deleteRawItem(const std::string& service, const std::string& account) {
    Lock lock(lock_);
    if (!isProjectService(service)) {
        auto it = rawStore_.find(service);
        // The erase is part of the condition: it removes the item, and a count of zero means there
        // was none.
        if (it == rawStore_.end() || it->second.erase(account) == 0)
            throw StoreError::secretNotFound(account);
        return;
    }
    std::string project = projectOf(service);
    if (!isMarker(account)) {
        auto it = items_.find(project);
        if (it == items_.end() || it->second.erase(account) == 0)
            throw StoreError::secretNotFound(account);
        labels_.erase(labelKey(service, account));
        return;
    }
    if (markers_.erase(project) == 0)
        throw StoreError::secretNotFound(account);
    projectMeta_.erase(project);
    // Without its marker an empty project has nothing left to keep it, so it goes too. The lookup
    // can't fail, because a marked project always has an entry in items_.
    if (project != Project::shared && items_.at(project).empty())
        items_.erase(project);
    labels_.erase(labelKey(service, account));
}

std::vector<UnreadableItem> InMemoryStore::unreadableItems() {
    Lock lock(lock_);
    std::vector<UnreadableItem> result;
    for (const auto& [project, secrets] : items_) {
        bool isProject = NameRule::isValidProjectName(project);
        // Uses the helper because the lock is already held; calling rawItems here would lock the
        // mutex a second time.
        for (auto& item : rawItemsLocked(service(project))) {
            // A valid project gives up only its unnamed items: with accounts "" and "KEY", just ""
            // is listed. Under a refused project name everything is listed, the marker included.
            if (isProject && !item.account.empty())
                continue;
            auto reason =
                isProject ? UnreadableItem::Reason::noName : UnreadableItem::Reason::notAProject;
            result.push_back(
                {labelKey(item.service, item.account), RawAttributes::of(item), reason});
        }
    }
    // The map is ordered by its own name comparison, so the result is sorted again by service,
    // then account.
    std::stable_sort(result.begin(), result.end(),
                     [](const UnreadableItem& a, const UnreadableItem& b) {
                         return std::tie(a.attributes.service, a.attributes.account) <
                                std::tie(b.attributes.service, b.attributes.account);
                     });
    return result;
}

// Finds the item again by service and account, so it gives nothing if the item has gone since it
// was listed.
std::optional<RawItem> InMemoryStore::unreadableItem(const UnreadableItem& item) {
    return rawItem(item.attributes.service, item.attributes.account);
}

// Takes no lock itself, as deleteRawItem does; an item that is already gone makes it throw.
void InMemoryStore::deleteUnreadableItem(const UnreadableItem& item) {
    deleteRawItem(item.attributes.service, item.attributes.account);
}

} // namespace orrindel
