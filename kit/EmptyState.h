#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orrindel::kit {

class SymbolView;

// Fills an empty area: a large symbol in the accent's text colour, a title, an optional message
// and an optional primary button (shown only when both its title and its action are given).
class EmptyState : public QWidget {
    Q_OBJECT
  public:
    EmptyState(const QString& title, const QString& systemImage,
               const std::optional<QString>& message = std::nullopt,
               const std::optional<QString>& actionTitle = std::nullopt,
               std::function<void()> action = {}, QWidget* parent = nullptr);

    SymbolView* symbol() const { return symbol_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* actionButton() const { return button_; }

  private:
    SymbolView* symbol_;
    QLabel* title_;
    QLabel* message_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace orrindel::kit
