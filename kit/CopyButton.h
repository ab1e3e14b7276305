#pragma once

#include "kit/Delay.h"
#include "kit/PlainToolButton.h"

#include <functional>
#include <memory>

namespace orrindel::kit {

// The icon button beside a value that copies it. The caller does the copying, which may take a
// while (it may ask for the user's password first) and reports whether anything was copied; a
// successful copy shows a check mark until 1.5 seconds after the last success.
class CopyButton : public PlainToolButton {
    Q_OBJECT
  public:
    using Done = std::function<void(bool copied)>;
    using Copy = std::function<void(Done done)>;

    static constexpr double kCheckSeconds = 1.5;

    CopyButton(const QString& help, Copy copy, Delay delay, QWidget* parent = nullptr);
    ~CopyButton() override { *alive_ = false; }

    bool copied() const { return copied_; }
    QString symbolName() const;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void press();
    void finished(bool copied);
    void refresh();

    Copy copy_;
    Delay delay_;
    bool copied_ = false;
    std::shared_ptr<void> reset_;
    // Answers of copies still running when the button goes are ignored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orrindel::kit
