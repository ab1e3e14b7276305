/*
 * Describes a Recently Deleted failure as a case plus the values its sentence needs. Callers get
 * an instance from a named factory, which fills in just the payload that case uses; the
 * constructor then composes the message once. Code can branch on kind() and read the payload,
 * while the user is shown message().
 */
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace orrindel {

// A failure of Recently Deleted. The message is the sentence the user reads and says what was
// left unchanged.
class TrashError : public std::exception {
  public:
    // Adding a case also takes a branch in messageFor and a factory here, since the constructor is
    // private and outside code has no other way to build one.
    enum class Case {
        notVerified,
        changedMeanwhile,
        projectPartlyDeleted,
        restoreNotVerified,
        restoredButEntryKept,
        olderCantReplace,
        projectRecordNotVerified,
        entryGone,
        projectSettingsDiffer,
    };

    static TrashError notVerified(std::string name) {
        return TrashError(Case::notVerified, std::move(name), {});
    }
    static TrashError changedMeanwhile(std::string name) {
        return TrashError(Case::changedMeanwhile, std::move(name), {});
    }
    static TrashError projectPartlyDeleted(std::string project, std::int64_t moved,
                                           std::int64_t changed, std::string reason);
    static TrashError restoreNotVerified(std::string name, std::string project) {
        return TrashError(Case::restoreNotVerified, std::move(name), std::move(project));
    }
    static TrashError restoredButEntryKept(std::string name, std::string project) {
        return TrashError(Case::restoredButEntryKept, std::move(name), std::move(project));
    }
    static TrashError olderCantReplace(std::string name) {
        return TrashError(Case::olderCantReplace, std::move(name), {});
    }
    static TrashError projectRecordNotVerified(std::string project) {
        return TrashError(Case::projectRecordNotVerified, {}, std::move(project));
    }
    static TrashError entryGone(std::string name) {
        return TrashError(Case::entryGone, std::move(name), {});
    }
    static TrashError projectSettingsDiffer(std::string project) {
        return TrashError(Case::projectSettingsDiffer, {}, std::move(project));
    }

    Case kind() const { return case_; }
    // The payload; members a case doesn't carry are empty or zero.
    const std::string& name() const { return name_; }
    const std::string& project() const { return project_; }
    std::int64_t moved() const { return moved_; }
    std::int64_t changed() const { return changed_; }
    const std::string& reason() const { return reason_; }

    const std::string& message() const { return message_; }
    // The pointer belongs to message_, so it is valid only as long as this object lives and isn't
    // assigned to.
    const char* what() const noexcept override { return message_.c_str(); }

    // message_ is left out because it is derived from the case and the payload compared here.
    friend bool operator==(const TrashError& a, const TrashError& b) {
        return a.case_ == b.case_ && a.name_ == b.name_ && a.project_ == b.project_ &&
               a.moved_ == b.moved_ && a.changed_ == b.changed_ && a.reason_ == b.reason_;
    }

  private:
    // Private, so that a payload can't be paired with the wrong case. The defaults serve the cases
    // that carry no counts or reason.
    TrashError(Case c, std::string name, std::string project, std::int64_t moved = 0,
               std::int64_t changed = 0, std::string reason = {});

    Case case_;
    std::string name_;
    std::string project_;
    std::int64_t moved_ = 0;
    std::int64_t changed_ = 0;
    std::string reason_;
    // Must stay the last member: members are initialised in declaration order, and messageFor
    // reads the ones above while this one is being built.
    std::string message_;
};

} // namespace orrindel
