#include "app/transfer/views/ImportSheetMaker.h"

#include "app/application/AppModel.h"
#include "app/common/SheetMarker.h"
#include "app/transfer/ImportModel.h"
#include "app/transfer/views/ImportSheet.h"

namespace orrindel {

QDialog* makeImportSheet(AppModel& model, QWidget* window) {
    ImportModel& imports = model.importArea();
    auto* sheet = new ImportSheet(imports, imports.importProject(), imports.importFile(), window);
    QObject::connect(&model, &AppModel::changed, sheet, [sheet](AppModel::Field field) {
        if (field == AppModel::Field::allSummaries || field == AppModel::Field::projects)
            sheet->refresh();
    });
    auto* typed = new SheetMarker(model, SheetMarker::Kind::typedInput, sheet);
    QObject::connect(&sheet->session(), &ImportSession::changed, typed,
                     [typed, sheet] { typed->setPresent(sheet->session().holdsInput()); });
    return sheet;
}

} // namespace orrindel
