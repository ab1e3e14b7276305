/*
 * Holds the tag field's editing rules apart from any widget: each call changes only the entry's
 * own tags, input and error. Typed text goes through setInput, a taken suggestion through choose,
 * and both end in commit, where the tag rule decides. A refusal keeps the input and sets the
 * error; a success clears both.
 */
#include "app/editor/TagEntry.h"

#include "core/store/TagRule.h"

#include <QString>

#include <algorithm>

namespace orrindel {
namespace {

std::string trimmedOfBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::vector<std::string> TagEntry::matchingSuggestions(const std::string& input,
                                                       const std::vector<std::string>& suggestions,
                                                       const std::vector<std::string>& tags) {
    // The typed text is lower-cased but the suggestions are compared as given, so a suggestion
    // with capitals matches only from a lower-case start. " Wo" becomes "wo" and finds "work".
    const std::string typed =
        trimmedOfBlanks(QString::fromStdString(input).toLower().toStdString());
    std::vector<std::string> matches;
    if (typed.empty())
        return matches;
    for (const auto& suggestion : suggestions) {
        if (matches.size() == maximumSuggestions)
            break;
        if (suggestion.starts_with(typed) &&
            std::find(tags.begin(), tags.end(), suggestion) == tags.end())
            matches.push_back(suggestion);
    }
    return matches;
}

void TagEntry::commit() {
    // Blank input returns before the tag rule is asked, and an earlier error stays as it was.
    if (trimmedOfBlanks(input).empty())
        return;
    const auto tag = TagRule::normalizeTag(input);
    if (!tag) {
        error = std::string(TagRule::hint);
        return;
    }
    // A duplicate still clears the input and the error below, as the tag is there already. The
    // tags are sorted again after each addition.
    if (std::find(tags.begin(), tags.end(), *tag) == tags.end()) {
        tags.push_back(*tag);
        std::sort(tags.begin(), tags.end());
    }
    input.clear();
    error.reset();
}

void TagEntry::setInput(std::string value) {
    input = std::move(value);
    // Only a comma at the very end commits: "work," commits "work", while "a,b" stays in the input
    // as typed.
    if (!input.ends_with(','))
        return;
    input.pop_back();
    commit();
}

void TagEntry::choose(const std::string& suggestion) {
    input = suggestion;
    commit();
}

void TagEntry::remove(const std::string& tag) {
    std::erase(tags, tag);
}

} // namespace orrindel
