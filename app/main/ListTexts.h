#pragma once

#include "app/application/AppModel.h"

#include <QString>

namespace orrindel::ListTexts {

// The secret list's title: "Search" while searching, then "#tag", then the project, else
// "Orrindel".
QString title(const AppModel& model);
// "1 secret", otherwise "<n> secrets".
QString secretCount(int count);
// The help text of the sort menu for a project's sort: its key and, but for the manual order,
// its direction ("Sorted by Name, Z to A").
QString sortLabel(const SecretSort& sort);
// The destructive action of the project delete confirmation.
QString deleteProjectAction(const QString& project, int count);
// The detail column's placeholder title, or empty when it shows a secret or nothing at all.
QString detailPlaceholder(const AppModel& model);

} // namespace orrindel::ListTexts
