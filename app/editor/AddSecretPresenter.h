#pragma once

// Qt's headers first: moc can't parse the standard library's concepts on their own.
#include <QObject>
#include <QPointer>

#include "app/editor/AddSecretSheet.h"

class QWidget;

namespace orrindel {

// Shows the New Secret sheet over a window while the model asks for it, for the model's chosen
// project, marked as covering the detail pane; closing the sheet tells the model.
class AddSecretPresenter : public QObject {
    Q_OBJECT
  public:
    AddSecretPresenter(AppModel& model, QWidget* window);
    ~AddSecretPresenter() override;

    // The sheet while it is up.
    AddSecretSheet* sheet() const { return sheet_.data(); }

  private:
    void follow();

    AppModel& model_;
    QWidget* window_;
    QPointer<AddSecretSheet> sheet_;
};

} // namespace orrindel
