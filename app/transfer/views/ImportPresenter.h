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
    ImportPresenter(AppModel& model, QWidget* window);
    ~ImportPresenter() override;

    // The sheet while it is up.
    ImportSheet* sheet() const { return sheet_; }

  private:
    void follow();

    AppModel& model_;
    QWidget* window_;
    QPointer<ImportSheet> sheet_;
};

} // namespace orrindel
