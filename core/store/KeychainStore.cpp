/*
 * Carries out the store's project and secret operations as searches and changes on keyring items.
 * A project is a service, the prefix followed by its name; its secrets are accounts of that
 * service, beside a marker item that holds the project's settings. Listings over all projects go
 * through walk, lookups of one name through copyOne, and both rely on settle to pick one item
 * where several share a service and account. Writers that change a stored item look it up first,
 * refuse details they can't decode, then address it with queryFor. Keyring failures leave as
 * StoreError, mostly through check.
 */
#include "core/store/KeychainStore.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/SecretServiceKeychain.h"
#include "core/store/KeychainItems.h"
#include "core/store/MetadataMerge.h"
#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/store/StoreError.h"
#include "core/store/StringOrder.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

namespace orrindel {

using namespace keychainitems;

namespace {

using Code = KeychainStatus::Code;

const std::string marker(Project::markerAccount);
const std::string shared(Project::shared);

// ORRINDEL_KEYRING_TIME_LIMIT: a positive number of seconds, at most a day.
std::optional<std::chrono::milliseconds>
timeLimitIn(const std::map<std::string, std::string>& environment) {
    auto found = environment.find("ORRINDEL_KEYRING_TIME_LIMIT");
    if (found == environment.end())
        return std::nullopt;
    double seconds = 0;
    const std::string& text = found->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The end test refuses trailing text, as in "5s". Writing !(seconds > 0) also refuses NaN,
    // which from_chars accepts and seconds <= 0 would let through.
    if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
        seconds > 86400)
        return std::nullopt;
    // Rounds to the nearest millisecond but never below one: 1.5 gives 1500, while 0.0001 would
    // round to 0 and becomes 1.
    return std::chrono::milliseconds(std::max(1LL, static_cast<long long>(seconds * 1000 + 0.5)));
}

std::optional<Date> dateOf(const std::optional<double>& unixSeconds) {
    if (!unixSeconds)
        return std::nullopt;
    return Date::fromUnix(*unixSeconds);
}

// Missing details and details that don't decode both give the defaults, so a caller that must tell
// them apart has to decode for itself, as summaryOf and storedMetadataJSON do.
SecretMetadata metadataOrDefault(const std::optional<Bytes>& generic) {
    if (!generic)
        return SecretMetadata{};
    return decodeSecretMetadata(*generic).value_or(SecretMetadata{});
}

// A secret's item as the application lists it; its details were read.
SecretSummary summaryOf(const std::string& project, const KeychainItem& item) {
    // Only details that are there and don't decode make a secret read-only; an item with no
    // details at all stays writable. This matches storedMetadataJSON, which makes the writers
    // refuse the same items.
    bool readOnly = item.generic && !decodeSecretMetadata(*item.generic);
    return SecretSummary::make(project, item.account, metadataOrDefault(item.generic),
                               dateOf(item.created), dateOf(item.modified), readOnly);
}

ProjectMetadata projectMetadataOf(const std::optional<Bytes>& generic) {
    if (!generic)
        return ProjectMetadata{};
    return decodeProjectMetadata(*generic).value_or(ProjectMetadata{});
}

void sortByName(std::vector<SecretSummary>& summaries) {
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const auto& a, const auto& b) { return nameLess(a.name, b.name); });
}

// Whether a project's service holds what makes it a project, as listings count it: an item with a
// name (a secret or the project's own item). Items without one stand for nothing.
bool holdsNamedItem(const std::vector<KeychainItem>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const KeychainItem& item) { return !item.account.empty(); });
}

// Takes the items whose attributes couldn't be read out of `items`, and returns them.
std::vector<KeychainItem> takeUnreadable(std::vector<KeychainItem>& items) {
    // The partition keeps the found order on both sides. The tail is moved out before the erase,
    // which then drops only moved-from items.
    auto unread = std::stable_partition(items.begin(), items.end(),
                                        [](const KeychainItem& item) { return !item.unreadable; });
    std::vector<KeychainItem> taken(std::make_move_iterator(unread),
                                    std::make_move_iterator(items.end()));
    items.erase(unread, items.end());
    return taken;
}

// Takes the items without a name (an empty or missing account) out of `items`, and returns them.
std::vector<KeychainItem> takeNameless(std::vector<KeychainItem>& items) {
    auto nameless = std::stable_partition(
        items.begin(), items.end(), [](const KeychainItem& item) { return !item.account.empty(); });
    std::vector<KeychainItem> taken(std::make_move_iterator(nameless),
                                    std::make_move_iterator(items.end()));
    items.erase(nameless, items.end());
    return taken;
}

// Moves the strings and details out of `item`, so whatever the caller still needs from it must be
// read before the call.
UnreadableItem unreadableOf(KeychainItem& item, UnreadableItem::Reason reason) {
    return {
        std::move(item.path),
        {std::move(item.service), std::move(item.account), std::nullopt, std::move(item.generic)},
        reason};
}

// Of items that share a service and account, the one the keyring created first stands for them:
// an item that another program adds later changes nothing that used the name. Dates are whole
// seconds, so ties go to the shorter, then lower object path (for numbered paths, the older).
bool standsBefore(const KeychainItem& a, const KeychainItem& b) {
    // A known date goes before a missing one. Two missing dates compare equal and fall through to
    // the path.
    if (a.created != b.created) {
        if (!a.created || !b.created)
            return a.created.has_value();
        return *a.created < *b.created;
    }
    // Length first makes numbered paths compare as numbers: ".../9" comes before ".../10", which a
    // plain text comparison would turn round.
    if (a.path.size() != b.path.size())
        return a.path.size() < b.path.size();
    return a.path < b.path;
}

} // namespace

std::unique_ptr<KeychainStore>
KeychainStore::make(const std::map<std::string, std::string>& environment,
                    KeychainPrompts prompts) {
    auto ns = environment.find("ORRINDEL_NAMESPACE");
    bool test = ns != environment.end() && ns->second == "test";
    KeychainScope scope{.synchronizable = !test};
    DBusWait wait;
    // The time limit from the environment counts in the test namespace only. A missing or refused
    // value leaves the default of DBusWait in place.
    if (test)
        wait.callTimeout = timeLimitIn(environment).value_or(wait.callTimeout);
    auto keychain = std::make_unique<SecretServiceKeychain>(
        scope, runtimeFolder(environment) / "keyring.lock", wait, std::move(prompts));
    // Neither prefix begins with the other, so a walk in one namespace passes over the other's
    // projects: "orrindel-test.web" doesn't start with "orrindel.".
    return std::make_unique<KeychainStore>(std::move(keychain),
                                           test ? "orrindel-test." : "orrindel.", !test);
}

KeychainStore::KeychainStore(std::unique_ptr<Keychain> keychain, std::string prefix,
                             bool synchronizable)
    : keychain_(std::move(keychain)), prefix_(std::move(prefix)), synchronizable_(synchronizable) {}

// Dropping the dot keeps the trash and backup key services from looking like projects: "orrindel."
// gives "orrindel-trash", which fails the prefix test in walk. A prefix that doesn't end in a dot
// is used whole, and the services made from it would pass that test.
std::string KeychainStore::servicePrefixStem() const {
    if (prefix_.ends_with('.'))
        return prefix_.substr(0, prefix_.size() - 1);
    return prefix_;
}

std::string KeychainStore::trashService() const {
    return servicePrefixStem() + "-trash";
}

std::string KeychainStore::backupKeyService() const {
    return servicePrefixStem() + "-backup-key";
}

// Groups the items by index and leaves them in place until the winners are known, so the kept ones
// stay in the order found. If A, B and a second, older A come in, B and the older A are kept, in
// that order, and the first A becomes a duplicate.
KeychainStore::Settled KeychainStore::settle(std::vector<KeychainItem> items) {
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> groups;
    // Items without a name stand for none, so they are no duplicates of each other.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].account.empty())
            groups[{items[i].service, items[i].account}].push_back(i);
    // The flags start out false, so single and unnamed items are kept without further work.
    std::vector<bool> behind(items.size());
    for (const auto& [key, members] : groups) {
        if (members.size() < 2)
            continue;
        // The read that found these items may have asked for no creation dates, and without them
        // standsBefore would decide by path alone.
        addCreationDates(items, members);
        std::size_t first =
            *std::min_element(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
                return standsBefore(items[a], items[b]);
            });
        for (std::size_t member : members)
            behind[member] = member != first;
        // The notice names a project, so it is given only for services under the prefix; a walk
        // reads the other services too, and their groups are settled without it.
        if (duplicateNotice_ && key.first.starts_with(prefix_))
            duplicateNotice_(key.first.substr(prefix_.size()), key.second);
    }
    Settled settled;
    // Items are moved only now, since the grouping and comparing above read them through their
    // indexes.
    for (std::size_t i = 0; i < items.size(); ++i)
        (behind[i] ? settled.duplicates : settled.kept).push_back(std::move(items[i]));
    std::stable_sort(settled.duplicates.begin(), settled.duplicates.end(), standsBefore);
    return settled;
}

void KeychainStore::addCreationDates(std::vector<KeychainItem>& items,
                                     const std::vector<std::size_t>& members) {
    bool known = std::all_of(members.begin(), members.end(),
                             [&](std::size_t i) { return items[i].created.has_value(); });
    // One missing date is enough for a new search, because standsBefore would otherwise put that
    // member behind the dated ones whatever its age.
    if (known)
        return;
    const KeychainItem& any = items[members.front()];
    // Uses copy and not copyOne, which would settle the same group again and end up back here.
    auto dated =
        copy({any.service, any.account},
             {.dates = [](const KeychainItem&) { return KeychainDates{.created = true}; }});
    for (std::size_t i : members)
        for (const auto& found : dated)
            if (found.path == items[i].path)
                items[i].created = found.created;
}

// Asks for a keyring date only to fill a gap: details that hold `added` but not `modified` ask for
// the modification date alone. Markers and items outside the prefix ask for none, as no summary is
// made of them. The callback captures `this`, so the read must not outlive the store.
KeychainRead KeychainStore::summaryRead() const {
    return {.dates = [this](const KeychainItem& item) {
        if (!item.service.starts_with(prefix_) || item.account == marker)
            return KeychainDates{};
        auto metadata = metadataOrDefault(item.generic);
        return KeychainDates{.created = !metadata.added, .modified = !metadata.modified};
    }};
}

std::vector<KeychainItem> KeychainStore::copyAny(const KeychainQuery& query, KeychainRead read) {
    auto result = keychain_->copyAll(query, read);
    // A failed search throws, so an empty result means that nothing was found.
    check(result.status);
    return std::move(result.value);
}

std::vector<KeychainItem> KeychainStore::copy(const KeychainQuery& query, KeychainRead read) {
    auto items = copyAny(query, read);
    takeUnreadable(items);
    return items;
}

std::optional<KeychainItem> KeychainStore::copyOne(const std::string& service,
                                                   const std::string& account, KeychainRead read) {
    auto items = copy({service, account}, read);
    // Settling can cost another search for creation dates and gives the duplicate notice, so it is
    // done only when the name has several items.
    if (items.size() > 1)
        items = settle(std::move(items)).kept;
    if (items.empty())
        return std::nullopt;
    return std::move(items.front());
}

// Looser than projectExists, which wants a named, readable item: one item of any kind in the
// service is enough here.
void KeychainStore::requireProject(const std::string& project) {
    if (!holdsAnyItem(project))
        throw StoreError::projectNotFound(project);
}

// No item and an item without details both give nullopt, so a merge starts from nothing. Details
// that don't decode throw, which keeps a writer from replacing what it can't read; deleteSecret
// and moveSecret call this for that check alone and ignore the result.
std::optional<Bytes> KeychainStore::storedMetadataJSON(const std::optional<KeychainItem>& item,
                                                       const std::string& name) {
    if (!item || !item->generic)
        return std::nullopt;
    if (!decodeSecretMetadata(*item->generic))
        throw StoreError::unreadableMetadata(name);
    return item->generic;
}

std::optional<Bytes>
KeychainStore::storedProjectMetadataJSON(const std::optional<KeychainItem>& item,
                                         const std::string& project) {
    if (!item || !item->generic)
        return std::nullopt;
    if (!decodeProjectMetadata(*item->generic))
        throw StoreError::unreadableMetadata(project);
    return item->generic;
}

KeychainItem KeychainStore::newItem(const std::string& project, const std::string& account,
                                    Bytes value, Bytes generic) const {
    return {service(project), account, label(project, account), std::move(value),
            std::move(generic)};
}

// Sorts one search of the whole keyring into project items and items that nothing stands for. The
// order matters: items with unreadable attributes come out first, as settle would otherwise group
// them by a service and account that couldn't be read, and they are reported last.
KeychainStore::Walk KeychainStore::walk(KeychainRead read) {
    Walk walk;
    auto items = copyAny({}, read);
    auto unread = takeUnreadable(items);
    auto settled = settle(std::move(items));
    auto unreadable = [&](KeychainItem& item, UnreadableItem::Reason reason) {
        walk.unreadable.push_back(unreadableOf(item, reason));
    };
    for (auto& item : settled.kept) {
        if (!item.service.starts_with(prefix_))
            continue;
        // What follows the prefix is the project's name: "orrindel.web" gives "web". The name is
        // judged before the account, so an unnamed item under an invalid project name is reported
        // as notAProject.
        std::string project = item.service.substr(prefix_.size());
        if (!NameRule::isValidProjectName(project))
            unreadable(item, UnreadableItem::Reason::notAProject);
        else if (item.account.empty())
            unreadable(item, UnreadableItem::Reason::noName);
        else
            walk.projectItems.emplace_back(std::move(project), std::move(item));
    }
    for (auto& item : settled.duplicates)
        if (item.service.starts_with(prefix_))
            unreadable(item, NameRule::isValidProjectName(item.service.substr(prefix_.size()))
                                 ? UnreadableItem::Reason::duplicate
                                 : UnreadableItem::Reason::notAProject);
    // Being stable, the sort keeps duplicates of one name in the order settle gave them, the
    // oldest first.
    std::stable_sort(walk.unreadable.begin(), walk.unreadable.end(),
                     [](const UnreadableItem& a, const UnreadableItem& b) {
                         return std::tie(a.attributes.service, a.attributes.account) <
                                std::tie(b.attributes.service, b.attributes.account);
                     });
    // Nothing is known of these but that they are there.
    for (auto& item : unread)
        unreadable(item, UnreadableItem::Reason::attributesUnreadable);
    return walk;
}

std::vector<std::pair<std::string, KeychainItem>> KeychainStore::projectItems(KeychainRead read) {
    return walk(std::move(read)).projectItems;
}

std::vector<KeychainItem> KeychainStore::readableItems(std::vector<KeychainItem> items) {
    std::vector<KeychainItem> readable;
    // The loop runs over a member of the temporary that settle returns, which keeps the whole
    // temporary alive until the loop ends.
    for (auto& item : settle(std::move(items)).kept)
        if (!item.account.empty() && item.account != marker)
            readable.push_back(std::move(item));
    return readable;
}

std::vector<std::string> KeychainStore::listProjects() {
    std::vector<std::string> names;
    // Adds one entry for each item, so a project with a marker and two secrets comes in three
    // times; listOrder receives the repeats.
    for (auto& [project, item] : projectItems({}))
        names.push_back(std::move(project));
    return Project::listOrder(names);
}

std::vector<std::pair<std::string, std::size_t>> KeychainStore::projectSecretCounts() {
    std::vector<std::string> names;
    std::map<std::string, std::size_t> byService;
    for (auto& [project, item] : projectItems({})) {
        names.push_back(std::move(project));
        // The marker puts its project on the list but isn't counted: a project with a marker and
        // two secrets gets 2, one with a marker alone gets 0.
        if (item.account != marker)
            ++byService[item.service];
    }
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (auto& project : Project::listOrder(names)) {
        // A project without secrets has no entry in byService. The lookup comes before the name is
        // moved into the result.
        auto found = byService.find(service(project));
        counts.emplace_back(std::move(project), found == byService.end() ? 0 : found->second);
    }
    return counts;
}

std::vector<SecretSummary> KeychainStore::listSecrets(const std::string& project) {
    auto items = copy({service(project), std::nullopt}, summaryRead());
    // Tested on the full set, before readableItems drops the marker, so a project that holds only
    // its marker gives an empty list and not an error. The shared project needs no items to exist.
    if (!holdsNamedItem(items) && project != shared)
        throw StoreError::projectNotFound(project);
    std::vector<SecretSummary> summaries;
    for (const auto& item : readableItems(std::move(items)))
        summaries.push_back(summaryOf(project, item));
    sortByName(summaries);
    return summaries;
}

// One search for every project instead of two reads per project.
std::vector<std::pair<std::string, ProjectMetadata>> KeychainStore::projectsWithMetadata() {
    std::vector<std::string> names;
    std::map<std::string, ProjectMetadata> metadata;
    for (auto& [project, item] : projectItems({})) {
        names.push_back(std::move(project));
        // The name was moved into `names` just above, so the key is taken from there.
        if (item.account == marker)
            metadata[names.back()] = projectMetadataOf(item.generic);
    }
    std::vector<std::pair<std::string, ProjectMetadata>> result;
    for (auto& project : Project::listOrder(names)) {
        auto found = metadata.find(project);
        result.emplace_back(project, found == metadata.end() ? ProjectMetadata{} : found->second);
    }
    return result;
}

// One search for every project's secrets instead of one per project.
std::map<std::string, std::vector<SecretSummary>>
KeychainStore::secretSummaries(const std::vector<std::string>& projects) {
    std::map<std::string, std::vector<SecretSummary>> result;
    // Makes an entry for each project asked for, so that one without secrets still appears and the
    // lookup below can skip projects nobody asked for.
    for (const auto& project : projects)
        result[project];
    std::set<std::string> present;
    for (const auto& [project, item] : projectItems(summaryRead())) {
        auto entry = result.find(project);
        if (entry == result.end())
            continue;
        // Noted before the marker is skipped, since a marker alone proves that the project exists.
        present.insert(entry->first);
        if (item.account != marker)
            entry->second.push_back(summaryOf(entry->first, item));
    }
    for (auto& [project, summaries] : result) {
        // One missing project fails the whole call, and the summaries of the others are dropped
        // with it.
        if (project != shared && !present.count(project))
            throw StoreError::projectNotFound(project);
        sortByName(summaries);
    }
    return result;
}

// One walk over every project's items gives the projects, their settings and their secrets.
StoreContents KeychainStore::contents() {
    std::vector<std::string> names;
    std::map<std::string, ProjectMetadata> metadata;
    std::map<std::string, std::vector<SecretSummary>> summaries;
    Walk found = walk(summaryRead());
    for (auto& [project, item] : found.projectItems) {
        if (item.account == marker)
            metadata[project] = projectMetadataOf(item.generic);
        else
            summaries[project].push_back(summaryOf(project, item));
        // Moved last, because both maps above use the name as their key.
        names.push_back(std::move(project));
    }
    StoreContents contents;
    for (auto& project : Project::listOrder(names)) {
        auto settings = metadata.find(project);
        // Creates the entry even for a project with nothing but a marker. The reference stays
        // valid when the name is moved below, as the map has its own copy of the key.
        auto& secrets = contents.summaries[project];
        if (auto found = summaries.find(project); found != summaries.end())
            secrets = std::move(found->second);
        sortByName(secrets);
        contents.projects.emplace_back(
            std::move(project), settings == metadata.end() ? ProjectMetadata{} : settings->second);
    }
    contents.unreadable = std::move(found.unreadable);
    return contents;
}

std::optional<Secret> KeychainStore::secret(const std::string& project, const std::string& name) {
    // The marker lies among the secrets' accounts but holds settings, so asking for it by name
    // finds nothing.
    if (name == marker)
        return std::nullopt;
    auto item = copyOne(service(project), name, {.values = true});
    if (!item || !item->value)
        return std::nullopt;
    return Secret{project, name, std::move(*item->value), metadataOrDefault(item->generic)};
}

std::vector<Secret> KeychainStore::secrets(const std::string& project) {
    // secretsOf gives one list for each project asked for, so front() has an element; a missing
    // project throws before that.
    return secretsOf({project}).front();
}

std::vector<std::vector<Secret>>
KeychainStore::secretsOf(const std::vector<std::string>& projects) {
    std::vector<KeychainQuery> queries;
    for (const auto& project : projects)
        queries.push_back({service(project), std::nullopt});
    auto found = keychain_->copyAllOf(queries, {.values = true});
    check(found.status);
    std::vector<std::vector<Secret>> lists;
    std::vector<UnreadableItem> leftOut;
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const auto& project = projects[i];
        // The results are matched to the projects by position, so the keyring must answer with one
        // list for each query, in the order asked.
        auto& items = found.value[i];
        // Unreadable items leave first, so that they can't make a project exist. They are reported
        // after the unnamed ones, hence the separate list.
        auto unread = takeUnreadable(items);
        if (!holdsNamedItem(items) && project != shared)
            throw StoreError::projectNotFound(project);
        // No name leads to these, so no variable stands for them: told of as listings tell, before
        // the items whose attributes can't be read.
        for (auto& item : takeNameless(items))
            leftOut.push_back(unreadableOf(item, UnreadableItem::Reason::noName));
        for (auto& item : unread)
            leftOut.push_back(unreadableOf(
                item, item.valueUnreadable ? UnreadableItem::Reason::valueUnreadable
                                           : UnreadableItem::Reason::attributesUnreadable));
        std::vector<Secret> result;
        for (auto& item : readableItems(std::move(items)))
            if (item.value)
                result.push_back({project, std::move(item.account), std::move(*item.value),
                                  metadataOrDefault(item.generic)});
        std::stable_sort(result.begin(), result.end(),
                         [](const Secret& a, const Secret& b) { return nameLess(a.name, b.name); });
        lists.push_back(std::move(result));
    }
    // Told once for all projects after the loop, so a call that throws for a missing project gives
    // no notice.
    if (!leftOut.empty() && unreadableNotice_)
        unreadableNotice_(leftOut);
    return lists;
}

// Updates the item that stands for the name, or adds one when there is none. An item that vanishes
// between the lookup and the update takes the second way too.
void KeychainStore::saveSecret(const Secret& secret) {
    if (!NameRule::isValidVariableName(secret.name))
        throw StoreError::invalidName(secret.name);
    requireProject(secret.project);
    auto stored = copyOne(service(secret.project), secret.name, {});
    // Merging comes before any write, so details that don't decode throw while the keyring is
    // still unchanged.
    auto merged = MetadataMerge::secret(secret.metadata, storedMetadataJSON(stored, secret.name));
    if (stored) {
        auto status =
            keychain_->update(queryFor(*stored), {.value = secret.value, .generic = merged});
        // Only itemNotFound goes on to the add; success returns here and other failures throw from
        // check.
        if (status.code != Code::itemNotFound)
            return check(status);
    }
    if (beforeUpsertAdd_)
        beforeUpsertAdd_();
    auto status = keychain_->add(newItem(secret.project, secret.name, secret.value, merged));
    // The lookup or the update found no item, so another process has added the name since. It is
    // reported and not overwritten.
    if (status.code == Code::duplicateItem)
        throw StoreError::secretExists(secret.name);
    check(status);
}

// A missing secret is no error, whether the lookup finds none or it disappears before the removal.
// Only the item that stands for the name is named for removal, so a duplicate behind it stands for
// the name at the next read.
void KeychainStore::deleteSecret(const std::string& project, const std::string& name) {
    if (name == marker)
        return;
    auto stored = copyOne(service(project), name, {});
    storedMetadataJSON(stored, name);
    if (!stored)
        return;
    auto status = keychain_->remove(queryFor(*stored));
    if (status.code != Code::itemNotFound)
        check(status);
}

void KeychainStore::updateMetadata(const std::string& project, const std::string& name,
                                   const SecretMetadata& metadata) {
    if (name == marker)
        throw StoreError::secretNotFound(name);
    auto stored = copyOne(service(project), name, {});
    // With no stored item this merges with nothing, and the check below discards the result.
    auto merged = MetadataMerge::secret(metadata, storedMetadataJSON(stored, name));
    if (!stored)
        throw StoreError::secretNotFound(name);
    // Sends the details alone, without the value. Unlike saveSecret, it adds no item when the
    // secret has gone in the meantime.
    auto status = keychain_->update(queryFor(*stored), {.generic = merged});
    if (status.code == Code::itemNotFound)
        throw StoreError::secretNotFound(name);
    check(status);
}

void KeychainStore::moveSecret(const std::string& project, const std::string& name,
                               const std::string& toProject, const std::string& toName) {
    if (name == marker)
        throw StoreError::secretNotFound(name);
    if (!NameRule::isValidVariableName(toName))
        throw StoreError::invalidName(toName);
    requireProject(toProject);
    // A move onto itself ends here, before the lookup, so it succeeds without asking whether the
    // secret exists.
    if (project == toProject && name == toName)
        return;
    auto stored = copyOne(service(project), name, {});
    storedMetadataJSON(stored, name);
    if (!stored)
        throw StoreError::secretNotFound(name);
    // One change in place, so the item keeps its value, details and creation date.
    auto status = keychain_->update(
        queryFor(*stored),
        {.service = service(toProject), .account = toName, .label = label(toProject, toName)});
    if (status.code == Code::itemNotFound)
        throw StoreError::secretNotFound(name);
    // The target isn't looked up beforehand; a taken name shows only in the status of this change.
    if (status.code == Code::duplicateItem)
        throw StoreError::secretExists(toName);
    check(status);
}

bool KeychainStore::holdsAnyItem(const std::string& project) {
    // The shared project exists without any item, so the keyring isn't asked.
    if (project == shared)
        return true;
    auto found = keychain_->exists({service(project), std::nullopt});
    check(found.status);
    return found.value;
}

bool KeychainStore::projectExists(const std::string& project) {
    // A name the rule refuses can't appear in a listing, so any item in its service counts as
    // taking it. The shared project goes the same way and comes back true at once.
    if (project == shared || !NameRule::isValidProjectName(project))
        return holdsAnyItem(project);
    // Items another program left there without a name, or with attributes that can't be read,
    // make no project; they stay where they are when the project is made.
    return holdsNamedItem(copy({service(project), std::nullopt}, {}));
}

void KeychainStore::createProject(const std::string& project) {
    // Existence is tested before validity, so a refused name whose service already holds items is
    // reported as existing and not as invalid.
    if (projectExists(project))
        throw StoreError::projectExists(project);
    if (!NameRule::isValidProjectName(project))
        throw StoreError::invalidName(project);
    // The new project is its marker alone, with an empty value and encoded default settings. That
    // named item is what lets listings see a project without secrets.
    auto status = keychain_->add(newItem(project, marker, {}, toBytes(encodeProjectMetadata({}))));
    // Another process made the project between the test above and this add.
    if (status.code == Code::duplicateItem)
        throw StoreError::projectExists(project);
    check(status);
}

void KeychainStore::renameProject(const std::string& project, const std::string& newName) {
    if (project == shared)
        throw StoreError::sharedIsProtected();
    requireProject(project);
    // Also stops the renaming of a listed project to its own name.
    if (projectExists(newName))
        throw StoreError::projectExists(newName);
    if (!NameRule::isValidProjectName(newName))
        throw StoreError::invalidName(newName);
    // Labels keep naming the old project.
    auto status =
        keychain_->update({service(project), std::nullopt}, {.service = service(newName)});
    if (status.code == Code::duplicateItem)
        throw StoreError::projectExists(newName);
    if (status.code == Code::unreadableItem)
        throw StoreError::projectHoldsUnreadableItem(project);
    check(status);
}

// Unlike saveSecret, looks nothing up and merges nothing: the details are stored as given, and a
// name already taken is an error.
void KeychainStore::addSecret(const Secret& secret) {
    if (!NameRule::isValidVariableName(secret.name))
        throw StoreError::invalidName(secret.name);
    requireProject(secret.project);
    auto status = keychain_->add(newItem(secret.project, secret.name, secret.value,
                                         toBytes(encodeSecretMetadata(secret.metadata))));
    if (status.code == Code::duplicateItem)
        throw StoreError::secretExists(secret.name);
    check(status);
}

ProjectMetadata KeychainStore::projectMetadata(const std::string& project) {
    requireProject(project);
    auto item = copyOne(service(project), marker, {});
    // A project without a marker, such as one made of secrets alone, has default settings.
    // Settings that don't decode read as defaults too, while setProjectMetadata refuses to write
    // over them.
    return projectMetadataOf(item ? item->generic : std::nullopt);
}

// Follows the pattern of saveSecret: merge with the stored settings, update the marker, or add one
// where the project has none or it vanished after the lookup.
void KeychainStore::setProjectMetadata(const ProjectMetadata& metadata,
                                       const std::string& project) {
    requireProject(project);
    auto stored = copyOne(service(project), marker, {});
    auto merged = MetadataMerge::project(metadata, storedProjectMetadataJSON(stored, project));
    if (stored) {
        auto status = keychain_->update(queryFor(*stored), {.value = Bytes{}, .generic = merged});
        if (status.code == Code::duplicateItem)
            throw StoreError::projectSettingsChanged(project);
        if (status.code != Code::itemNotFound)
            return check(status);
    }
    if (beforeUpsertAdd_)
        beforeUpsertAdd_();
    auto status = keychain_->add(newItem(project, marker, {}, merged));
    // A marker that appeared after the lookup holds settings this merge never saw, so the conflict
    // is reported and the other's settings stay.
    if (status.code == Code::duplicateItem)
        throw StoreError::projectSettingsChanged(project);
    check(status);
}

} // namespace orrindel
