/*
 * Prints the projects, or the variables of one project, as an aligned table or as one line of
 * JSON. Both listings gather their data from the store, send notices to `err` and the listing
 * itself to `out`, so that the output can be piped on. Variables pass through runVariables as they
 * do for a run, which keeps the listing in step with what a command would get. Tables go through
 * variableRow and formatTable, JSON through jsonLine.
 */
#include "core/tool/Listing.h"

#include "core/store/Resolver.h"
#include "core/tool/DisplayName.h"
#include "core/tool/Kelto.h"
#include "core/tool/LeftOutNames.h"
#include "core/tool/MaskPatterns.h"
#include "core/tool/RunVariables.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace orrindel {
namespace {

// Counts the bytes that don't continue a UTF-8 character (10xxxxxx), so "é", C3 A9, counts as one.
// It is code points that are counted, not terminal columns.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Names keep their characters, but those that would hide in a terminal go as "\u" escapes, which
// any JSON reader turns back into the same character.
std::string jsonLine(const nlohmann::json& json) {
    // -1 keeps the JSON on one line, and `replace` puts U+FFFD for bytes that aren't UTF-8, where
    // the default would throw.
    return withHiddenCharactersEscaped(
               json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) +
           "\n";
}

} // namespace

std::string formatTable(const std::vector<std::vector<std::string>>& rows) {
    // Widths need a pass of their own, as the longest cell may be in the last row. Rows may differ
    // in length; the widths grow to the longest.
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (row.size() > widths.size())
            widths.resize(row.size(), 0);
        for (std::size_t k = 0; k < row.size(); ++k)
            widths[k] = std::max(widths[k], characterCount(row[k]));
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t k = 0; k < row.size(); ++k) {
            line += row[k];
            // Can't go below zero, since the width is the column's largest count. In a column 4
            // wide, "A" gets 4 + 2 - 1 = 5 spaces.
            if (k + 1 < row.size())
                line.append(widths[k] + 2 - characterCount(row[k]), ' ');
        }
        // A line of nothing but white space becomes an empty line.
        auto end = line.find_last_not_of(" \t\n\r\v\f");
        line.erase(end == std::string::npos ? 0 : end + 1);
        text += line + "\n";
    }
    return text;
}

std::vector<std::string> variableRow(const ResolvedVariable& variable, std::string_view project) {
    std::string origin;
    // An override is told first, and a shared variable isn't marked when "shared" is itself the
    // listed project, where it would say nothing.
    if (variable.overridesShared)
        origin = "(overrides shared)";
    else if (variable.source == ResolvedVariable::Source::shared && project != "shared")
        origin = "(shared)";
    std::string mask;
    if (auto reason = MaskPatterns::skipReason(variable))
        mask = "not masked (" + std::string(toString(*reason)) + ")";
    std::string notes = origin;
    if (!mask.empty())
        notes += (notes.empty() ? "" : "  ") + mask;
    return {displayName(variable.name), std::string(toString(variable.metadata.kind)), notes};
}

void Kelto::listProjects(bool json) const {
    auto counts = store.projectSecretCounts();
    // The service of an empty project name is the bare prefix, which the notice strips to get at
    // the project names.
    err(unplacedNotice(store.unreadableItems(), store.service("")));
    if (json) {
        auto rows = nlohmann::json::array();
        for (const auto& [name, count] : counts)
            rows.push_back({{"name", name}, {"count", count}});
        out(jsonLine({{"projects", rows}}));
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& [name, count] : counts)
        rows.push_back({name, std::to_string(count)});
    out(formatTable(rows));
}

void Kelto::listVariables(const std::string& project, bool json) const {
    // Emptied first, so that what an earlier read left out isn't counted for this one.
    unreadableLeftOut->clear();
    auto resolved = Resolver(store).resolve(project);
    // What a run gets: a name it leaves out isn't shown, neither as the project's nor as the
    // "shared" one. Names that aren't variable names are shown, as Orrindel shows them.
    auto variables = runVariables(store, project, std::move(resolved), *unreadableLeftOut,
                                  environment, NamesShown::allNames, err)
                         .variables;
    if (json) {
        auto rows = nlohmann::json::array();
        for (const auto& variable : variables) {
            nlohmann::json row = {{"name", variable.name},
                                  {"kind", std::string(toString(variable.metadata.kind))},
                                  {"source", std::string(toString(variable.source))}};
            if (variable.overridesShared)
                row["overrides"] = "shared";
            // "masked" is in every row; "maskReason" is there only when it is false.
            auto reason = MaskPatterns::skipReason(variable);
            row["masked"] = !reason.has_value();
            if (reason)
                row["maskReason"] = std::string(toString(*reason));
            rows.push_back(std::move(row));
        }
        out(jsonLine({{"project", project}, {"variables", rows}}));
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& variable : variables)
        rows.push_back(variableRow(variable, project));
    out(formatTable(rows));
}

} // namespace orrindel
