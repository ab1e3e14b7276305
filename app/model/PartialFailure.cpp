/*
 * Words the report on a batch that stopped partway, working from the full list and the position at
 * which it stopped.
 */
#include "app/model/PartialFailure.h"

#include "app/model/ListFormat.h"
#include "app/model/ShownText.h"

#include <algorithm>
#include <cctype>

namespace orrindel {

namespace {

std::string lowered(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values
    // that a plain char can hold in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

PartialFailure partialFailureText(const std::string& verb, const std::string& failurePhrase,
                                  std::size_t index, const std::vector<SecretSummary>& summaries,
                                  const SecretSummary& failed, const std::string& reason) {
    PartialFailure text;
    text.title =
        verb + " " + std::to_string(index) + " of " + std::to_string(summaries.size()) + " secrets";
    text.message = shownText(failed.name) + " " + failurePhrase + ": " + reason;
    std::vector<std::string> rest;
    // The index is both the number handled and the failed secret's position, so the rest starts
    // one after it: index 1 of 3 leaves only summaries[2].
    for (std::size_t i = index + 1; i < summaries.size(); ++i)
        rest.push_back(shownText(summaries[i].name));
    if (!rest.empty())
        text.message += " " + conjunctionList(rest) +
                        (rest.size() == 1 ? " wasn't " : " weren't ") + lowered(verb) + ".";
    return text;
}

} // namespace orrindel
