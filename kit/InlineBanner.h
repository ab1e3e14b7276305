#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orrindel::kit {

class SymbolView;

// A notice inside a form or sheet: the kind's symbol in its colour, the message, and an optional
// small button, on a faint rounded background of the kind's colour.
class InlineBanner : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { info, warning, error };

    InlineBanner(Kind kind, const QString& message,
                 const std::optional<QString>& actionTitle = std::nullopt,
                 std::function<void()> action = {}, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    QColor kindColor() const;
    static QString symbolName(Kind kind);

    SymbolView* symbol() const { return symbol_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* actionButton() const { return button_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Kind kind_;
    SymbolView* symbol_;
    QLabel* message_;
    QPushButton* button_ = nullptr;
};

} // namespace orrindel::kit
