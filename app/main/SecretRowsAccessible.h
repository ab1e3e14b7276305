#pragma once

#include <functional>

class QListView;

namespace orrindel {

// The secret list's accessible rows offer "Copy Name" beside the actions every list row has.
// The list and its rows stay Qt's own (names, states, selection through the table interface);
// the list's interface wraps Qt's and hands out rows that add the action.
//
// Marks `list` so that its accessible interface is the wrapping one; `copyName` copies the name
// of the secret in the given row. Call before anything asks for the list's interface.
void offerCopyNameOnRows(QListView* list, std::function<void(int row)> copyName);

} // namespace orrindel
