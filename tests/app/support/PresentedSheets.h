#pragma once

// The New Secret and Import sheets over a window, shown the way the application's windows show
// them (their presentations also bring up the model's alerts).

#include "app/common/WindowPresentations.h"
#include "app/editor/AddSecretSheet.h"
#include "app/transfer/views/ImportSheetMaker.h"

namespace orrindel::testing {

inline WindowPresentations* presentSheets(AppModel& model, QWidget* window,
                                          bool isSetupWindow = false) {
    return new WindowPresentations(model, isSetupWindow, window,
                                   WindowPresentations::Sheets{
                                       .addSecret = makeAddSecretSheet,
                                       .importFile = makeImportSheet,
                                   });
}

} // namespace orrindel::testing
