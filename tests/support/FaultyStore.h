#pragma once

// A SecretStore for tests of the application model: it forwards every call to another store,
// and can fail chosen calls, count calls and writes, and run "another computer changed this"
// hooks between calls. Hooks get the inner store, so what they change is not counted.

#include "tests/support/ForwardingStore.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orrindel::testsupport {

enum class StoreOp {
    listProjects,
    listSecrets,
    secret,
    secrets,
    saveSecret,
    deleteSecret,
    updateMetadata,
    moveSecret,
    createProject,
    renameProject,
    addSecret,
    projectMetadata,
    setProjectMetadata,
    rawItems,
    accounts,
    rawAttributes,
    rawItem,
    addRawItem,
    updateRawItem,
    deleteRawItem,
};

// One call as the store saw it: the project (or service) and the name (or account) it named.
struct StoreCall {
    StoreOp op;
    std::string project;
    std::string name;
};

bool isWrite(StoreOp op);

class FaultyStore : public ForwardingStore {
  public:
    using Match = std::function<bool(const StoreCall&)>;
    using Hook = std::function<void(SecretStore& inner)>;

    explicit FaultyStore(std::shared_ptr<SecretStore> inner);

    // Fails every matching call with the error, `times` times (negative: until cleared).
    void fail(Match match, std::exception_ptr error, int times = -1);
    void fail(StoreOp op, std::exception_ptr error, int times = -1);
    // Fails op only where it names this project (or service).
    void fail(StoreOp op, const std::string& project, std::exception_ptr error, int times = -1);
    // Fails the listing of Recently Deleted.
    void failRecentlyDeleted(std::exception_ptr error, int times = -1);
    void clearFaults();

    // Runs hook once, just before the next matching call reaches the inner store.
    void beforeNext(Match match, Hook hook);
    void beforeNext(StoreOp op, Hook hook);

    int count(StoreOp op) const;
    int writes() const;
    int calls() const;
    std::vector<StoreCall> log() const;
    void resetCounts();

    std::vector<std::string> listProjects() override;
    std::vector<SecretSummary> listSecrets(const std::string& project) override;
    std::optional<Secret> secret(const std::string& project, const std::string& name) override;
    std::vector<Secret> secrets(const std::string& project) override;
    void saveSecret(const Secret& secret) override;
    void deleteSecret(const std::string& project, const std::string& name) override;
    void updateMetadata(const std::string& project, const std::string& name,
                        const SecretMetadata& metadata) override;
    void moveSecret(const std::string& project, const std::string& name,
                    const std::string& toProject, const std::string& toName) override;
    void createProject(const std::string& project) override;
    void renameProject(const std::string& project, const std::string& newName) override;
    void addSecret(const Secret& secret) override;
    ProjectMetadata projectMetadata(const std::string& project) override;
    void setProjectMetadata(const ProjectMetadata& metadata, const std::string& project) override;

    std::vector<RawItem> rawItems(const std::string& service) override;
    std::vector<std::string> accounts(const std::string& service) override;
    std::vector<RawAttributes> rawAttributes(const std::string& service) override;
    std::optional<RawItem> rawItem(const std::string& service, const std::string& account) override;
    void addRawItem(const RawItem& item) override;
    void updateRawItem(const RawItem& item) override;
    void deleteRawItem(const std::string& service, const std::string& account) override;

  private:
    struct Fault {
        Match match;
        std::exception_ptr error;
        int remaining;
    };
    struct PendingHook {
        Match match;
        Hook hook;
    };

    // Counts the call, runs the hooks due, then throws the fault that matches, if any.
    void enter(StoreCall call);

    mutable std::mutex lock_;
    std::vector<Fault> faults_;
    std::vector<PendingHook> hooks_;
    std::vector<StoreCall> log_;
};

} // namespace orrindel::testsupport
