#include "core/tool/RunVariables.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/tool/LeftOutNames.h"

#include <algorithm>
#include <set>

namespace orrindel {
namespace {

bool nameless(const UnreadableItem& item, const std::string& service) {
    return item.reason == UnreadableItem::Reason::attributesUnreadable &&
           item.attributes.service == service;
}

// Gives the items of the project and of "shared" whose attributes can't be read the name a search
// finds them by, where that is a name the command would otherwise get from elsewhere: from
// "shared" in place of the project's own, or from `inherited` in place of either. Such an item is
// then a secret whose value couldn't be read. Without such items nothing is asked.
void nameUnreadable(SecretStore& store, const std::string& project,
                    const std::vector<ResolvedVariable>& variables, const Environment& inherited,
                    std::vector<UnreadableItem>& unreadable) {
    const std::string shared(Project::shared);
    const std::string own = store.service(project);
    const std::string common = store.service(shared);
    auto holdsNameless = [&](const std::string& service) {
        return std::any_of(unreadable.begin(), unreadable.end(),
                           [&](const UnreadableItem& item) { return nameless(item, service); });
    };
    const bool ownNameless = holdsNameless(own);
    const bool commonNameless = own != common && holdsNameless(common);
    if (!ownNameless && !commonNameless)
        return;

    // Names that already have a value here, or are already known to be left out.
    std::set<std::string> ownNames, allNames;
    for (const auto& variable : variables) {
        allNames.insert(variable.name);
        if (own == common || variable.source == ResolvedVariable::Source::project)
            ownNames.insert(variable.name);
    }
    for (const auto& item : unreadable) {
        if (item.reason != UnreadableItem::Reason::valueUnreadable)
            continue;
        allNames.insert(item.attributes.account);
        if (item.attributes.service == own)
            ownNames.insert(item.attributes.account);
    }
    std::set<std::string> fromElsewhere;
    for (const auto& variable : variables)
        if (!ownNames.contains(variable.name))
            fromElsewhere.insert(variable.name);
    for (const auto& [name, value] : inherited)
        fromElsewhere.insert(name);

    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& name : fromElsewhere) {
        if (!NameRule::isValidVariableName(name))
            continue;
        if (ownNameless && !ownNames.contains(name))
            asked.emplace_back(project, name);
        if (commonNameless && !allNames.contains(name))
            asked.emplace_back(shared, name);
    }
    if (asked.empty())
        return;
    auto ids = store.itemIds(asked);
    for (std::size_t i = 0; i < asked.size() && i < ids.size(); ++i) {
        const auto& [itsProject, name] = asked[i];
        const std::string service = store.service(itsProject);
        for (auto& item : unreadable) {
            if (!nameless(item, service) ||
                std::find(ids[i].begin(), ids[i].end(), item.id) == ids[i].end())
                continue;
            item.attributes.account = name;
            item.reason = UnreadableItem::Reason::valueUnreadable;
        }
    }
}

// A value the environment can't carry would stop the whole run; it alone is left out, as names
// that aren't variable names are, and its name goes into `unset`. A file secret reaches the
// command as a path.
std::vector<ResolvedVariable> withCarriedValues(std::vector<ResolvedVariable> variables,
                                                std::vector<std::string>& unset,
                                                const std::function<void(std::string_view)>& err) {
    std::vector<UncarriedValue> leftOut;
    std::erase_if(variables, [&](const ResolvedVariable& variable) {
        if (variable.metadata.kind == SecretKind::file)
            return false;
        const std::string text = environmentText(variable.value);
        auto why = uncarried(variable.name, text);
        if (!why)
            return false;
        leftOut.push_back({variable.name, *why, text.size(), text != toString(variable.value)});
        unset.push_back(variable.name);
        return true;
    });
    if (!leftOut.empty())
        err(uncarriedNotice(leftOut));
    return variables;
}

} // namespace

RunVariables runVariables(SecretStore& store, const std::string& project,
                          std::vector<ResolvedVariable> variables,
                          std::vector<UnreadableItem> unreadable, const Environment& inherited,
                          NamesShown names, const std::function<void(std::string_view)>& err) {
    nameUnreadable(store, project, variables, inherited, unreadable);
    const std::string prefix = store.service("");
    if (auto notice = unplacedNotice(unreadable, prefix) + unreadValuesNotice(unreadable, prefix);
        !notice.empty())
        err(notice);
    if (names == NamesShown::variableNamesOnly)
        variables = withValidNames(std::move(variables), err);
    RunVariables given;
    // A name of the project's left out is no variable of the command's: "shared" and the
    // environment kelto was started with give it no other value either.
    given.unset = unreadNames(unreadable, store.service(project),
                              store.service(std::string(Project::shared)), variables);
    given.variables = withCarriedValues(std::move(variables), given.unset, err);
    return given;
}

} // namespace orrindel
