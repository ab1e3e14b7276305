#pragma once

#include <exception>
#include <string>

namespace orrindel {

// A failure of the store. The message is the sentence the user reads.
class StoreError : public std::exception {
  public:
    enum class Case {
        projectExists,
        projectNotFound,
        secretExists,
        secretNotFound,
        invalidName,
        unavailable,
        unreadableMetadata,
        projectSettingsChanged,
        sharedIsProtected,
        // The project holds an item whose attributes can't be read, which a rename would have
        // to rewrite without knowing them.
        projectHoldsUnreadableItem,
    };

    static StoreError projectExists(std::string name) {
        return {Case::projectExists, std::move(name)};
    }
    static StoreError projectNotFound(std::string name) {
        return {Case::projectNotFound, std::move(name)};
    }
    static StoreError secretExists(std::string name) {
        return {Case::secretExists, std::move(name)};
    }
    static StoreError secretNotFound(std::string name) {
        return {Case::secretNotFound, std::move(name)};
    }
    static StoreError invalidName(std::string name) { return {Case::invalidName, std::move(name)}; }
    static StoreError unavailable(std::string detail) {
        return {Case::unavailable, std::move(detail)};
    }
    static StoreError unreadableMetadata(std::string name) {
        return {Case::unreadableMetadata, std::move(name)};
    }
    static StoreError projectSettingsChanged(std::string name) {
        return {Case::projectSettingsChanged, std::move(name)};
    }
    static StoreError sharedIsProtected() { return {Case::sharedIsProtected, {}}; }
    static StoreError projectHoldsUnreadableItem(std::string project) {
        return {Case::projectHoldsUnreadableItem, std::move(project)};
    }

    Case kind() const { return case_; }
    // The name concerned (the project for `projectHoldsUnreadableItem`), or the detail of
    // `unavailable`; empty for `sharedIsProtected`.
    const std::string& text() const { return text_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    friend bool operator==(const StoreError& a, const StoreError& b) {
        return a.case_ == b.case_ && a.text_ == b.text_;
    }

  private:
    StoreError(Case c, std::string text);

    Case case_;
    std::string text_;
    std::string message_;
};

} // namespace orrindel
