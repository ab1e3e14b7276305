#pragma once

#include "kit/CorvoButton.h"

#include <QDialog>
#include <QPointer>

class QLabel;

namespace orrindel {

class AppModel;

// "Check Now": reloads at once instead of waiting for the next poll. It works while changes are
// paused and while other work is open.
class CheckNowButton : public kit::CorvoButton {
    Q_OBJECT
  public:
    explicit CheckNowButton(AppModel& model, QWidget* parent = nullptr);
};

// Asks the user to compare with the other computer before the wait ends. "Not Yet" answers
// Return and Escape, so pressing either without reading never ends the wait.
class EverythingsHereConfirmation : public QDialog {
    Q_OBJECT
  public:
    explicit EverythingsHereConfirmation(AppModel& model, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    // "So far: …" and the backup key's line, as shown; empty lines are not shown.
    QString countsText() const;
    QString keyText() const;
    QPushButton* everythingsHereButton() const { return confirm_; }
    QPushButton* notYetButton() const { return notYet_; }

  private:
    void confirm();

    AppModel& model_;
    QLabel* title_;
    QLabel* counts_;
    QLabel* key_;
    QPushButton* confirm_;
    QPushButton* notYet_;
};

// "Everything's Here": asks for the confirmation in a sheet; disabled while nothing has been
// read from the store.
class EverythingsHereButton : public kit::CorvoButton {
    Q_OBJECT
  public:
    explicit EverythingsHereButton(AppModel& model, QWidget* parent = nullptr);

    EverythingsHereConfirmation* confirmation() const { return confirmation_; }

  private:
    void confirmArrivals();
    void follow();

    AppModel& model_;
    QPointer<EverythingsHereConfirmation> confirmation_;
};

// The backup key's line for a summary's `backupKeyArrived`; empty when there is none to show.
QString backupKeyLine(std::optional<bool> arrived);

} // namespace orrindel
