#pragma once

#include "app/model/TrashRow.h"
#include "core/store/Date.h"

#include <QString>
#include <QStringList>

// The texts of the Recently Deleted view, built from the model's rows.
namespace orrindel::TrashTexts {

// "1 item", otherwise "<n> items".
QString itemCount(std::size_t rows);
// How long ago, in words: "now", "5 minutes ago", "yesterday", "last week", "3 months ago".
QString relative(Date date, Date now);
// Under a row's title: "<project> · Deleted <when>" for one entry, "Deleted <when>" for a
// deleted project; empty when nothing in the row can be read. A row whose secrets are all still
// in place says so instead: "<project> · Not deleted · copy kept <when>" ("Not replaced" for a
// replaced value), "Not deleted · copies kept <when>" for a project.
QString dateLine(const TrashRow& row, Date now);
// The parts of the date line, in order.
QStringList dateParts(const TrashRow& row, Date now);
// What a screen reader says for a row: its title and the parts of its date line, so a deleted
// and a replaced entry of one name sound different ("API_KEY, my-app, Replaced 5 minutes ago").
QString spokenRow(const TrashRow& row, Date now);
// Above the details of a row whose secrets are still in place: what that means for Restore.
QString inPlaceNote(const TrashRow& row);
// Above the list while the keyring holds items that no project and name lead to: `movable` can
// move to Recently Deleted, `unreachable` can't be read at all and stay where they are.
QString unreadableItems(std::size_t movable, std::size_t unreachable = 0);
// The title of the confirmation that removes `what` for good.
QString deleteNowTitle(const QString& what);

} // namespace orrindel::TrashTexts
