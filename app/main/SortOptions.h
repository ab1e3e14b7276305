#pragma once

#include "app/application/AppModel.h"
#include "core/store/SecretSort.h"

#include <QString>

#include <string>
#include <vector>

class QMenu;

namespace orrindel {

// The "Sort By" and "Order" choices of one project's list, as checkable menu items. The list's
// sort menu and the menu bar's "Sort By" menu both fill themselves from here, so a choice made
// in one shows in the other.
class SortOptions {
  public:
    struct Choice {
        QString label;
        SecretSort sort;
        bool checked = false;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    // "Manual", "Name", "Date Added", "Last Modified".
    static QString keyLabel(SecretSort::Key key);
    // The "Order" choice that stands for the sort's direction: "A to Z", "Newest First" and so
    // on; empty for the manual order, which has no direction to choose.
    static QString orderLabel(const SecretSort& sort);
    // Choosing a key starts at its own direction, whatever was stored: names A to Z, dates
    // latest first.
    static SecretSort choosingKey(SecretSort::Key key);
    // The "Sort By" choices, in the picker's order, for the project's current sort. The checked
    // one keeps the current sort: choosing the key already in use changes nothing.
    static std::vector<Choice> keyChoices(const SecretSort& current);
    // The "Order" choices, ascending first; none for the manual order.
    static std::vector<Choice> orderChoices(const SecretSort& current);

    // Replaces the menu's items with the two groups for the project. Fill it when it is about
    // to show: choosing an item reloads the model, and the menu must not rebuild itself while
    // one of its items is still being triggered.
    static void fill(QMenu& menu, AppModel& model, const std::string& project);
};

} // namespace orrindel
