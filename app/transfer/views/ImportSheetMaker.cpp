/*
 * Makes an import sheet for a window and wires it to the application's model, so that library
 * changes redraw it and session changes update its typed-input marker.
 */
#include "app/transfer/views/ImportSheetMaker.h"

#include "app/application/AppModel.h"
#include "app/common/SheetMarker.h"
#include "app/loading/LibraryModel.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ImportSheet.h"

namespace orrindel {

QDialog* makeImportSheet(AppModel& model, QWidget* window) {
    ImportModel& imports = model.importArea();
    auto* sheet = new ImportSheet(imports, imports.importProject(), imports.importFile(), window);
    // The sheet is the context of both connections, so they end with it and the captured pointer
    // is not used afterwards.
    for (auto signal : {&LibraryModel::allSummariesChanged, &LibraryModel::projectsChanged})
        QObject::connect(&model.library(), signal, sheet, [sheet] { sheet->refresh(); });
    auto* typed = new SheetMarker(model.sheets(), SheetMarker::Kind::typedInput, sheet);
    QObject::connect(&sheet->session(), &ImportSession::changed, typed,
                     [typed, sheet] { typed->setPresent(sheet->session().holdsInput()); });
    return sheet;
}

} // namespace orrindel
