#pragma once

#include "app/application/AppModel.h"
#include "app/model/UndoRegistrar.h"

#include <QObject>
#include <QUuid>

#include <optional>

class QUndoStack;

namespace orrindel {

// The main window's undo stack, holding the model's last deletion for the Edit menu's Undo for
// as long as the record lasts. It registers again whenever the record or the pause changes, and
// once when the window first appears, so a window opened after a deletion offers it too.
class WindowUndo : public QObject, public UndoRegistrar {
    Q_OBJECT
  public:
    WindowUndo(AppModel& model, QWidget* window);

    QUndoStack* stack() const { return stack_; }

    void removeAllActions() override;
    void registerUndo(const std::string& actionName, std::function<void()> undo) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    void registerNow();

    AppModel& model_;
    QUndoStack* stack_;
    bool appeared_ = false;
    // What was registered last: the record's id and whether changes were paused.
    std::optional<std::pair<std::optional<QUuid>, bool>> registered_;
};

} // namespace orrindel
