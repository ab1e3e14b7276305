#pragma once

#include "app/application/AppModel.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace orrindel {

class ConcealedTextEdit;

namespace kit {
class CopyButton;
}

// The value kept in one Recently Deleted entry: masked at first, revealed or copied only after
// the owner authenticates, masked again whenever the application locks. A kept file is named
// and offers nothing else. The value is read afresh for each reveal and each copy.
class TrashValue : public QWidget {
    Q_OBJECT
  public:
    TrashValue(AppModel& model, TrashEntry entry, QWidget* parent = nullptr);
    ~TrashValue() override;

    // The kept secret's metadata as it was when the value was kept; text when unknown.
    static SecretMetadata keptMetadata(const TrashEntry& entry);

    bool isRevealed() const { return revealed_.has_value(); }
    // The masked value, or the kept file's name.
    QLabel* valueLabel() const { return value_; }
    // The revealed value: selectable, and copied only through the concealed clipboard.
    ConcealedTextEdit* revealedView() const { return revealedView_; }
    QToolButton* revealButton() const { return reveal_; }
    kit::CopyButton* copyButton() const { return copy_; }

    // The reveal button's action: hides a shown value at once, else asks and reveals.
    void toggleReveal();

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refresh();
    // The kept value as text, or none after the error was shown.
    std::optional<QString> readValue();
    void copy(std::function<void(bool)> done);

    AppModel& model_;
    TrashEntry entry_;
    SecretMetadata metadata_;
    std::optional<QString> revealed_;
    QLabel* value_ = nullptr;
    ConcealedTextEdit* revealedView_ = nullptr;
    QToolButton* reveal_ = nullptr;
    kit::CopyButton* copy_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orrindel
