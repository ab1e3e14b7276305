/*
 * Expands each variable's value into the byte strings to conceal and merges them across variables.
 * build asks skipReason first, then sends the value to fileForms or textForms, which return raw
 * lists that may hold duplicates and short entries. build filters those by length, and FormTable
 * joins equal forms while collecting the names that share them. Only after that merge is the total
 * size limited, so a shared form counts once. Patterns come out in order of first appearance.
 */
#include "core/tool/MaskPatterns.h"

#include "core/tool/MaskForms.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

namespace orrindel {
namespace {

using maskforms::encodedForms;
using maskforms::jsonEscapedVariants;
using maskforms::lineForms;

void append(std::vector<std::string>& to, std::vector<std::string> from) {
    for (auto& s : from)
        to.push_back(std::move(s));
}

// Candidates are compared before they are encoded, so a value that trimming leaves unchanged isn't
// expanded a second time.
void addCandidate(std::vector<std::string>& candidates, std::string candidate) {
    if (candidate.empty())
        return;
    if (std::find(candidates.begin(), candidates.end(), candidate) != candidates.end())
        return;
    candidates.push_back(std::move(candidate));
}

// Iterating an object visits its values, so keys are not collected. Numbers, booleans and nulls
// add nothing: {"user":"ab","n":5,"list":["cd"]} yields just "ab" and "cd".
void collectStringLeaves(const nlohmann::json& value, std::vector<std::string>& leaves) {
    if (value.is_string()) {
        leaves.push_back(value.get<std::string>());
    } else if (value.is_array() || value.is_object()) {
        for (const auto& element : value)
            collectStringLeaves(element, leaves);
    }
}

std::vector<std::string> jsonStringForms(const nlohmann::json& document, std::size_t m) {
    std::vector<std::string> leaves;
    collectStringLeaves(document, leaves);
    std::vector<std::string> forms;
    for (const auto& leaf : leaves) {
        // The leaf itself is measured, because escaping can lengthen it past the minimum. With m
        // at 6, a leaf of "ab", a line feed and "cd" has 5 bytes, but its escaped form has 6 and
        // would pass the filter in build.
        if (leaf.size() < m)
            continue;
        forms.push_back(leaf);
        append(forms, jsonEscapedVariants(leaf));
        if (leaf.find('\n') != std::string::npos)
            append(forms, lineForms(leaf, m));
    }
    return forms;
}

// Works from both the stored bytes and the text a child would get in its environment. These differ
// when the value holds a NUL or invalid UTF-8, so up to four candidates are encoded in full. Lines
// and JSON are taken from the environment text alone.
std::vector<std::string> textForms(std::string_view raw, std::size_t m) {
    std::string environment = maskforms::environmentForm(raw);
    std::vector<std::string> candidates;
    addCandidate(candidates, std::string(raw));
    addCandidate(candidates, maskforms::trimmed(raw));
    addCandidate(candidates, environment);
    addCandidate(candidates, maskforms::trimmed(environment));

    std::vector<std::string> forms;
    for (const auto& candidate : candidates)
        append(forms, encodedForms(candidate));
    if (environment.find('\n') != std::string::npos)
        append(forms, lineForms(environment, m));
    // The last argument turns exceptions off, so text that isn't JSON comes back as a discarded
    // value instead of throwing.
    auto document = nlohmann::json::parse(environment, nullptr, false);
    if (!document.is_discarded() && (document.is_object() || document.is_array()))
        append(forms, jsonStringForms(document, m));
    return forms;
}

// File content is used as it stands, with no environment form. Unlike textForms, this accepts a
// document that is a single JSON string, so a file holding "secret1" in quotes also yields the
// form without them.
std::vector<std::string> fileForms(std::string_view raw, std::size_t m) {
    std::vector<std::string> candidates;
    addCandidate(candidates, std::string(raw));
    addCandidate(candidates, maskforms::trimmed(raw));

    std::vector<std::string> forms;
    for (const auto& candidate : candidates)
        append(forms, encodedForms(candidate));
    append(forms, lineForms(raw, m));
    auto document = nlohmann::json::parse(raw, nullptr, false);
    if (!document.is_discarded())
        append(forms, jsonStringForms(document, m));
    return forms;
}

// An unset hideInAgentOutput gives 6 and true gives 3. An explicit false would also give 6, but
// skipReason returns before asking for it.
std::size_t minimumLength(const ResolvedVariable& variable) {
    return variable.metadata.hideInAgentOutput.value_or(false) ? MaskPatterns::optInMinimumLength
                                                               : MaskPatterns::defaultMinimumLength;
}

// Distinct forms in order of first appearance, each with the names that have it.
struct FormTable {
    // An entry's position is the same in forms and names, and index maps the form to that
    // position, so the three must grow together. The sets keep names sorted and unique, as
    // MaskPattern requires.
    std::vector<std::string> forms;
    std::vector<std::set<std::string>> names;
    std::map<std::string, std::size_t, std::less<>> index;
    std::vector<MaskPatterns::Note> notes;

    // Several forms of one variable can fail for the same reason; the note is then kept once.
    void note(const std::string& name, std::string_view reason) {
        MaskPatterns::Note n{name, std::string(reason)};
        if (std::find(notes.begin(), notes.end(), n) == notes.end())
            notes.push_back(std::move(n));
    }

    void add(const std::string& name, std::string form) {
        auto found = index.find(form);
        if (found != index.end()) {
            names[found->second].insert(name);
            return;
        }
        // The index entry is made before the push, while forms.size() is still the new position
        // and form has not been moved from.
        index.emplace(form, forms.size());
        forms.push_back(std::move(form));
        names.push_back({name});
    }
};

} // namespace

std::string_view toString(MaskPatterns::Skip skip) {
    return skip == MaskPatterns::Skip::turnedOff ? "turned off" : "too short";
}

// Must accept the exact texts that toString returns; any other text gives no value.
std::optional<MaskPatterns::Skip> maskSkipFromString(std::string_view text) {
    if (text == "turned off")
        return MaskPatterns::Skip::turnedOff;
    if (text == "too short")
        return MaskPatterns::Skip::tooShort;
    return std::nullopt;
}

std::optional<MaskPatterns::Skip> MaskPatterns::skipReason(const ResolvedVariable& variable) {
    // An unset optional does not equal false, so only an explicit false turns masking off.
    if (variable.metadata.hideInAgentOutput == false)
        return Skip::turnedOff;
    if (variable.value.size() < minimumLength(variable))
        return Skip::tooShort;
    return std::nullopt;
}

MaskPatterns::Result MaskPatterns::build(const std::vector<ResolvedVariable>& variables) {
    Result result;
    FormTable table;
    for (const auto& variable : variables) {
        if (auto skip = skipReason(variable)) {
            result.skipped.emplace_back(variable.name, *skip);
            continue;
        }
        std::size_t m = minimumLength(variable);
        std::string_view raw(reinterpret_cast<const char*>(variable.value.data()),
                             variable.value.size());
        auto forms =
            variable.metadata.kind == SecretKind::file ? fileForms(raw, m) : textForms(raw, m);
        for (auto& form : forms) {
            // A long enough value can still have short forms. With m at 6, "abc" between two pairs
            // of spaces passes skipReason, its trimmed form of 3 bytes is dropped here, and the
            // hexadecimal 616263 stays.
            if (form.size() < m)
                continue;
            // Only the oversized form is lost. A value of 40,000 bytes keeps its raw form, while
            // its hexadecimal form of 80,000 bytes is noted and left out.
            if (form.size() > longestForm) {
                table.note(variable.name, formTooLong);
                continue;
            }
            table.add(variable.name, std::move(form));
        }
    }

    std::vector<bool> dropped(table.forms.size(), false);
    std::size_t total = 0;
    for (const auto& form : table.forms)
        total += form.size();
    if (total > totalLimit) {
        std::vector<std::size_t> order(table.forms.size());
        std::iota(order.begin(), order.end(), 0);
        // Longest forms go first, so few need to be dropped. The stable sort keeps equal lengths
        // in order of appearance, which makes the choice repeatable.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return table.forms[a].size() > table.forms[b].size();
        });
        // Stops as soon as the rest fits: 70 forms of 60,000 bytes make 4,200,000, and dropping
        // one leaves 4,140,000, under the limit of 4,194,304. Every variable that had a dropped
        // form gets the note.
        for (std::size_t k = 0; k < order.size() && total > totalLimit; ++k) {
            std::size_t i = order[k];
            dropped[i] = true;
            total -= table.forms[i].size();
            for (const auto& name : table.names[i])
                table.note(name, runTooLarge);
        }
    }

    for (std::size_t i = 0; i < table.forms.size(); ++i) {
        if (dropped[i])
            continue;
        const auto& form = table.forms[i];
        result.patterns.push_back(
            MaskPattern{Bytes(form.begin(), form.end()),
                        std::vector<std::string>(table.names[i].begin(), table.names[i].end())});
    }
    result.notes = std::move(table.notes);
    return result;
}

} // namespace orrindel
