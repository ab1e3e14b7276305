/*
 * Puts each overridden store call through enter() before it goes to the inner store. There the
 * call is logged, then due hooks run, then a matching fault is thrown, so a failed call is still
 * counted but never reaches the inner store. The faults, hooks and log are shared by all calls and
 * guarded by one mutex. Work the inner store does on its own behalf isn't logged, because it
 * doesn't come back through this object.
 */
#include "tests/support/FaultyStore.h"

#include <algorithm>

namespace orrindel::testsupport {

// The default case means a new operation counts as a read until it is listed here, and writes()
// would miss it without a compiler error.
bool isWrite(StoreOp op) {
    switch (op) {
    case StoreOp::saveSecret:
    case StoreOp::deleteSecret:
    case StoreOp::updateMetadata:
    case StoreOp::moveSecret:
    case StoreOp::createProject:
    case StoreOp::renameProject:
    case StoreOp::addSecret:
    case StoreOp::setProjectMetadata:
    case StoreOp::addRawItem:
    case StoreOp::updateRawItem:
    case StoreOp::deleteRawItem:
        return true;
    default:
        return false;
    }
}

FaultyStore::FaultyStore(std::shared_ptr<SecretStore> inner) : ForwardingStore(std::move(inner)) {}

// Faults are tried in the order they were added, and the first match wins, so a broad fault added
// early hides a narrower one added later.
void FaultyStore::fail(Match match, std::exception_ptr error, int times) {
    std::lock_guard guard(lock_);
    faults_.push_back({std::move(match), error, times});
}

void FaultyStore::fail(StoreOp op, std::exception_ptr error, int times) {
    fail([op](const StoreCall& call) { return call.op == op; }, error, times);
}

void FaultyStore::fail(StoreOp op, const std::string& project, std::exception_ptr error,
                       int times) {
    fail([op, project](const StoreCall& call) { return call.op == op && call.project == project; },
         error, times);
}

// The inner store's trash service is read once, when the fault is added. The three listing
// operations share one count: with times 1, a failed rawItems lets the next accounts call through.
void FaultyStore::failRecentlyDeleted(std::exception_ptr error, int times) {
    fail(
        [trash = inner_->trashService()](const StoreCall& call) {
            // Reading a single item with rawItem isn't matched, so it still works while the
            // listings fail.
            return (call.op == StoreOp::rawAttributes || call.op == StoreOp::rawItems ||
                    call.op == StoreOp::accounts) &&
                   call.project == trash;
        },
        error, times);
}

// Hooks still waiting and the log are kept.
void FaultyStore::clearFaults() {
    std::lock_guard guard(lock_);
    faults_.clear();
}

// Several hooks can wait for the same call; all that match it run, in the order they were added.
void FaultyStore::beforeNext(Match match, Hook hook) {
    std::lock_guard guard(lock_);
    hooks_.push_back({std::move(match), std::move(hook)});
}

void FaultyStore::beforeNext(StoreOp op, Hook hook) {
    beforeNext([op](const StoreCall& call) { return call.op == op; }, std::move(hook));
}

int FaultyStore::count(StoreOp op) const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(),
                                          [op](const StoreCall& call) { return call.op == op; }));
}

// Includes writes that a fault stopped, since the log holds attempts, not successes.
int FaultyStore::writes() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(std::count_if(log_.begin(), log_.end(),
                                          [](const StoreCall& call) { return isWrite(call.op); }));
}

int FaultyStore::calls() const {
    std::lock_guard guard(lock_);
    return static_cast<int>(log_.size());
}

// Returns a copy, so the caller can walk it while other calls go on adding to the log.
std::vector<StoreCall> FaultyStore::log() const {
    std::lock_guard guard(lock_);
    return log_;
}

// Faults and waiting hooks stay in force, so a test can set them up first and count from here.
void FaultyStore::resetCounts() {
    std::lock_guard guard(lock_);
    log_.clear();
}

void FaultyStore::enter(StoreCall call) {
    std::vector<Hook> due;
    std::exception_ptr error;
    {
        // The matchers run under this lock, which isn't recursive, so a matcher must not call back
        // into this store.
        std::lock_guard guard(lock_);
        log_.push_back(call);
        for (auto it = hooks_.begin(); it != hooks_.end();) {
            if (it->match(call)) {
                // Taken off the list before it runs, so a hook can't fire twice, even if it makes
                // a matching call itself.
                due.push_back(std::move(it->hook));
                it = hooks_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = faults_.begin(); it != faults_.end(); ++it) {
            if (!it->match(call))
                continue;
            // Copied before the fault may be erased, because erasing destroys the stored one.
            error = it->error;
            // With times 2, the first match leaves 1, the second leaves 0 and erases the fault,
            // and the third call passes. A negative count is never lowered. The loop must end
            // after an erase, since the iterator is no longer valid.
            if (it->remaining > 0 && --it->remaining == 0)
                faults_.erase(it);
            break;
        }
    }
    // The lock is released by now, so a hook may add faults or read counts here without a
    // deadlock. If a hook throws, the later due hooks are dropped and its exception replaces the
    // chosen fault, whose count is already spent.
    for (auto& hook : due)
        hook(*inner_);
    if (error)
        std::rethrow_exception(error);
}

std::vector<std::string> FaultyStore::listProjects() {
    enter({StoreOp::listProjects, {}, {}});
    return inner_->listProjects();
}

std::vector<SecretSummary> FaultyStore::listSecrets(const std::string& project) {
    enter({StoreOp::listSecrets, project, {}});
    return inner_->listSecrets(project);
}

std::optional<Secret> FaultyStore::secret(const std::string& project, const std::string& name) {
    enter({StoreOp::secret, project, name});
    return inner_->secret(project, name);
}

// Logged as one secrets call: the inner store does the whole read, so no listSecrets or secret
// calls appear in the log for it.
std::vector<Secret> FaultyStore::secrets(const std::string& project) {
    enter({StoreOp::secrets, project, {}});
    return inner_->secrets(project);
}

void FaultyStore::saveSecret(const Secret& secret) {
    enter({StoreOp::saveSecret, secret.project, secret.name});
    inner_->saveSecret(secret);
}

void FaultyStore::deleteSecret(const std::string& project, const std::string& name) {
    enter({StoreOp::deleteSecret, project, name});
    inner_->deleteSecret(project, name);
}

void FaultyStore::updateMetadata(const std::string& project, const std::string& name,
                                 const SecretMetadata& metadata) {
    enter({StoreOp::updateMetadata, project, name});
    inner_->updateMetadata(project, name, metadata);
}

void FaultyStore::moveSecret(const std::string& project, const std::string& name,
                             const std::string& toProject, const std::string& toName) {
    // Only the source is logged, so a fault or count tied to the destination project won't match a
    // move.
    enter({StoreOp::moveSecret, project, name});
    inner_->moveSecret(project, name, toProject, toName);
}

void FaultyStore::createProject(const std::string& project) {
    enter({StoreOp::createProject, project, {}});
    inner_->createProject(project);
}

void FaultyStore::renameProject(const std::string& project, const std::string& newName) {
    // The name field carries the new project name here, and a fault for a project matches the old
    // one.
    enter({StoreOp::renameProject, project, newName});
    inner_->renameProject(project, newName);
}

void FaultyStore::addSecret(const Secret& secret) {
    enter({StoreOp::addSecret, secret.project, secret.name});
    inner_->addSecret(secret);
}

ProjectMetadata FaultyStore::projectMetadata(const std::string& project) {
    enter({StoreOp::projectMetadata, project, {}});
    return inner_->projectMetadata(project);
}

void FaultyStore::setProjectMetadata(const ProjectMetadata& metadata, const std::string& project) {
    enter({StoreOp::setProjectMetadata, project, {}});
    inner_->setProjectMetadata(metadata, project);
}

std::vector<RawItem> FaultyStore::rawItems(const std::string& service) {
    enter({StoreOp::rawItems, service, {}});
    return inner_->rawItems(service);
}

std::vector<std::string> FaultyStore::accounts(const std::string& service) {
    enter({StoreOp::accounts, service, {}});
    return inner_->accounts(service);
}

std::vector<RawAttributes> FaultyStore::rawAttributes(const std::string& service) {
    enter({StoreOp::rawAttributes, service, {}});
    return inner_->rawAttributes(service);
}

std::optional<RawItem> FaultyStore::rawItem(const std::string& service,
                                            const std::string& account) {
    enter({StoreOp::rawItem, service, account});
    return inner_->rawItem(service, account);
}

void FaultyStore::addRawItem(const RawItem& item) {
    enter({StoreOp::addRawItem, item.service, item.account});
    inner_->addRawItem(item);
}

void FaultyStore::updateRawItem(const RawItem& item) {
    enter({StoreOp::updateRawItem, item.service, item.account});
    inner_->updateRawItem(item);
}

void FaultyStore::deleteRawItem(const std::string& service, const std::string& account) {
    enter({StoreOp::deleteRawItem, service, account});
    inner_->deleteRawItem(service, account);
}

} // namespace orrindel::testsupport
