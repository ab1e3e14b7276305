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
    // The setup window's presenter shows the sheet while the guided setup is on screen; the
    // main window's at all other times.
    AddSecretPresenter(AppModel& model, QWidget* window, bool forSetupWindow = false);
    ~AddSecretPresenter() override;

    // The sheet while it is up.
    AddSecretSheet* sheet() const { return sheet_.data(); }

  private:
    void follow();

    AppModel& model_;
    QWidget* window_;
    bool forSetupWindow_;
    QPointer<AddSecretSheet> sheet_;
};

} // namespace orrindel
