#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orrindel {

// What the tag field edits, all of it owned by the field's caller: the tags, the text being
// typed and the message under the field.
struct TagEntry {
    std::vector<std::string> tags;
    std::string input;
    std::optional<std::string> error;

    friend bool operator==(const TagEntry&, const TagEntry&) = default;

    static constexpr std::size_t maximumSuggestions = 6;

    // The tags in use that start with the typed text (lower-cased, spaces and tabs trimmed),
    // in the order given, leaving out tags the secret has; at most six.
    static std::vector<std::string> matchingSuggestions(const std::string& input,
                                                        const std::vector<std::string>& suggestions,
                                                        const std::vector<std::string>& tags);

    // Adds the typed text as a tag through the tag rule; a refused text stays with the hint.
    void commit();
    // Called with every new value of the typed text: a trailing comma commits.
    void setInput(std::string value);
    void choose(const std::string& suggestion);
    void remove(const std::string& tag);
};

} // namespace orrindel
