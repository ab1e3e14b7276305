#pragma once

#include "app/application/AppModel.h"
#include "app/model/DeletionUndo.h"
#include "kit/ElidedLabel.h"

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace orrindel {

// A floating bar at the bottom of the list column that offers the last deletion back: its
// message and "Undo". It hides itself 10 seconds after a deletion shows it; the record stays,
// so the Edit menu's Undo still takes it back.
class UndoBanner : public QWidget {
    Q_OBJECT
  public:
    // Floats over `column`, kept at its bottom edge.
    UndoBanner(AppModel& model, QWidget* column);

    QLabel* messageLabel() const { return message_; }
    QPushButton* undoButton() const { return undo_; }

    // The deletion the banner offers: the last one, unless its banner has been hidden.
    static std::optional<DeletionUndo> offered(const AppModel& model);

  signals:
    // The banner went with the keyboard on "Undo".
    void focusLeft();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void follow();
    void place();

    AppModel& model_;
    QWidget* column_;
    kit::ElidedLabel* message_;
    QPushButton* undo_;
    std::optional<QUuid> shown_;
    // The deletion last told to a screen reader.
    std::optional<QUuid> told_;
    std::unique_ptr<ScheduledWake> hide_;
};

} // namespace orrindel
