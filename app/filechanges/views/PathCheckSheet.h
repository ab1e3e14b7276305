#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

namespace orrindel {

// Shown while the login shell is asked for its PATH and the answer takes a while. "Cancel"
// (also Escape) runs the given action; the sheet goes away only when its presenter closes it.
class PathCheckSheet : public QDialog {
    Q_OBJECT
  public:
    explicit PathCheckSheet(std::function<void()> onCancel, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;
    // Closes the sheet, for its presenter.
    void dismiss();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> onCancel_;
    QPushButton* cancel_;
    bool dismissing_ = false;
};

} // namespace orrindel
