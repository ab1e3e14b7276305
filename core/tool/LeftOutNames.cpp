/*
 * Words the notices about secrets and keyring items that a run or listing leaves out, and does
 * some of the leaving out. Each notice function picks its items, makes their names fit to show and
 * hands them to shortList, so a long list stays one short line. Each has a wording for one item
 * and one for several, and gives "" when nothing was left out. withValidNames and unreadNames also
 * change the variables: one drops invalid names, the other drops shared values that must not stand
 * in for a project's own.
 */
#include "core/tool/LeftOutNames.h"

#include "core/store/NameRule.h"
#include "core/store/Project.h"
#include "core/tool/DisplayName.h"

#include <algorithm>

namespace orrindel {
namespace {

// Names beyond this many are only counted, in each notice alike.
constexpr std::size_t namesShown = 3;

// "150,000": a count of bytes as the tool's sentences give it.
std::string groupedDigits(std::size_t number) {
    // Works from the right, so a comma never shifts the places still to come: "1234567" becomes
    // "1234,567", then "1,234,567". Up to three digits stay as they are.
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// A service without the prefix is given back whole, so an item from elsewhere can still be named.
std::string projectOf(const std::string& service, const std::string& servicePrefix) {
    return service.starts_with(servicePrefix) ? service.substr(servicePrefix.size()) : service;
}

} // namespace

// Expects names already fit to show, as it joins them unchanged. An empty list gives "".
std::string shortList(const std::vector<std::string>& shownNames) {
    std::string list;
    const std::size_t shown = std::min(shownNames.size(), namesShown);
    for (std::size_t k = 0; k < shown; ++k) {
        // "and" comes before the last name only when none is hidden; otherwise it is kept for the
        // count. Three names give "A, B and C", five give "A, B, C and 2 more".
        if (k > 0)
            list += k + 1 == shown && shownNames.size() == shown ? " and " : ", ";
        list += shownNames[k];
    }
    if (shownNames.size() > shown)
        list += " and " + std::to_string(shownNames.size() - shown) + " more";
    return list;
}

std::vector<ResolvedVariable> withValidNames(std::vector<ResolvedVariable> variables,
                                             const std::function<void(std::string_view)>& err) {
    // A stable partition, since both halves keep their order: the valid variables for the caller,
    // the others for the notice.
    auto invalid =
        std::stable_partition(variables.begin(), variables.end(), [](const ResolvedVariable& v) {
            return NameRule::isValidVariableName(v.name);
        });
    std::vector<std::string> leftOut;
    // The names are copied out before the erase below destroys the variables that hold them.
    for (auto it = invalid; it != variables.end(); ++it)
        leftOut.push_back(it->name);
    variables.erase(invalid, variables.end());
    if (!leftOut.empty())
        err(leftOutNotice(leftOut));
    return variables;
}

std::string leftOutNotice(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    // Each name goes through displayName before the joining, so the commas and "and" of the list
    // stay the tool's own.
    std::vector<std::string> shown;
    for (const auto& name : names)
        shown.push_back(displayName(name));
    const std::string list = shortList(shown);
    if (names.size() == 1)
        return "kelto: left out 1 secret whose name isn't a valid variable name (" + list +
               "); Orrindel shows it.\n";
    return "kelto: left out " + std::to_string(names.size()) +
           " secrets whose names aren't valid variable names (" + list +
           "); Orrindel shows them.\n";
}

std::string uncarriedNotice(const std::vector<UncarriedValue>& leftOut) {
    if (leftOut.empty())
        return {};
    // Whole KiB, rounded down: a limit of 131072 bytes is told as 128.
    const std::string limit = std::to_string(entrySizeLimit() / 1024);
    std::vector<std::string> shown;
    for (const auto& value : leftOut) {
        std::string name = displayName(value.name);
        // Size plays no part here: an environment entry ends at its first NUL, so a value that
        // holds one can't be carried at any length.
        if (value.why == Uncarried::nulByte) {
            shown.push_back(name + " holds a NUL byte");
            continue;
        }
        // The size of the text the command would get: for a value that isn't UTF-8, more than
        // Orrindel shows for it, which "as text" tells.
        shown.push_back(name + " is " + groupedDigits(value.textSize) + " bytes" +
                        (value.notUtf8 ? " as text" : "") + ", with its name more than the " +
                        limit + " KiB the kernel takes for one variable");
    }
    const std::string list = shortList(shown);
    if (leftOut.size() == 1)
        return "kelto: left out 1 secret whose value an environment variable can't carry (" + list +
               "); make it a file secret in Orrindel.\n";
    return "kelto: left out " + std::to_string(leftOut.size()) +
           " secrets whose values environment variables can't carry (" + list +
           "); make them file secrets in Orrindel.\n";
}

std::string unplacedNotice(const std::vector<UnreadableItem>& items,
                           const std::string& servicePrefix) {
    std::vector<std::string> shown;
    for (const auto& item : items) {
        // Duplicates and unreadable values do have a project and a name; unreadValuesNotice tells
        // of the latter.
        if (item.reason == UnreadableItem::Reason::duplicate ||
            item.reason == UnreadableItem::Reason::valueUnreadable)
            continue;
        const auto& service = item.attributes.service;
        std::string project = projectOf(service, servicePrefix);
        const auto& account = item.attributes.account;
        // Of an item whose attributes can't be read, the project is known only when a read of
        // its service found it.
        if (item.reason == UnreadableItem::Reason::attributesUnreadable) {
            // An item whose service is the prefix and "web" shows as "web/(unreadable)". This case
            // comes before the account is looked at, because an account that couldn't be read must
            // not pass for an empty one.
            shown.push_back(service.empty() ? "an unreadable item"
                                            : escapedText(project) + "/(unreadable)");
            continue;
        }
        // Shown escaped whatever they hold: either may be anything another program wrote. A
        // project's own item is shown as the project.
        if (account == Project::markerAccount)
            shown.push_back(escapedText(project));
        else
            shown.push_back(escapedText(project) + "/" +
                            (account.empty() ? "(no name)" : escapedText(account)));
    }
    // Tested on what was picked, not on `items`, which may hold nothing but reasons skipped above.
    if (shown.empty())
        return {};
    if (shown.size() == 1)
        return "kelto: left out 1 keyring item that no project and name lead to (" +
               shortList(shown) + "); Orrindel lists it as unreadable.\n";
    return "kelto: left out " + std::to_string(shown.size()) +
           " keyring items that no project and name lead to (" + shortList(shown) +
           "); Orrindel lists them as unreadable.\n";
}

std::string unreadValuesNotice(const std::vector<UnreadableItem>& items,
                               const std::string& servicePrefix) {
    std::vector<std::string> shown;
    // The counterpart of unplacedNotice: these items can be named in full, as project and account,
    // and only their values are lacking. Both parts are escaped one by one, so the slash between
    // them is the tool's.
    for (const auto& item : items)
        if (item.reason == UnreadableItem::Reason::valueUnreadable)
            shown.push_back(escapedText(projectOf(item.attributes.service, servicePrefix)) + "/" +
                            escapedText(item.attributes.account));
    if (shown.empty())
        return {};
    if (shown.size() == 1)
        return "kelto: left out 1 secret whose value couldn't be read (" + shortList(shown) +
               "); another program stored it in a form the keyring can't hand over.\n";
    return "kelto: left out " + std::to_string(shown.size()) +
           " secrets whose values couldn't be read (" + shortList(shown) +
           "); another program stored them in a form the keyring can't hand over.\n";
}

// Changes `variables` as well as giving the names, so a caller must use the vector as it is
// afterwards. A name unreadable in both services is given once for each.
std::vector<std::string> unreadNames(const std::vector<UnreadableItem>& leftOut,
                                     const std::string& projectService,
                                     const std::string& sharedService,
                                     std::vector<ResolvedVariable>& variables) {
    std::vector<std::string> names;
    for (const auto& item : leftOut) {
        if (item.reason != UnreadableItem::Reason::valueUnreadable)
            continue;
        const auto& service = item.attributes.service;
        const auto& account = item.attributes.account;
        // `leftOut` may tell of other projects' items, which have no bearing on this one.
        if (service != projectService && service != sharedService)
            continue;
        // If the project's own TOKEN can't be read and "shared" has one, the shared TOKEN is
        // removed here and TOKEN is reported below. When "shared" itself is the project, its
        // variables are its own and nothing is removed.
        if (service == projectService && projectService != sharedService)
            std::erase_if(variables, [&](const ResolvedVariable& variable) {
                return variable.name == account &&
                       variable.source == ResolvedVariable::Source::shared;
            });
        // A name still resolved isn't reported: when only the shared TOKEN is unreadable, the
        // project's own stays in use.
        if (std::none_of(variables.begin(), variables.end(), [&](const ResolvedVariable& variable) {
                return variable.name == account;
            }))
            names.push_back(account);
    }
    return names;
}

} // namespace orrindel
