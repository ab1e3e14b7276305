#pragma once

#include "app/transfer/views/ImportSheet.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace orrindel {

class AppModel;

// Shows the Import sheet over a window while the model's `showingImport` is set, on the model's
// `importProject` and `importFile`; closing the sheet clears the flag.
class ImportPresenter : public QObject {
    Q_OBJECT
  public:
    // The setup window's presenter shows the sheet while the guided setup is on screen; the
    // main window's at all other times.
    ImportPresenter(AppModel& model, QWidget* window, bool forSetupWindow = false);
    ~ImportPresenter() override;

    // The sheet while it is up.
    ImportSheet* sheet() const { return sheet_; }

  private:
    void follow();

    AppModel& model_;
    QWidget* window_;
    bool forSetupWindow_;
    QPointer<ImportSheet> sheet_;
};

} // namespace orrindel
