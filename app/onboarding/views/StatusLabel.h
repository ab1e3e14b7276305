#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace orrindel {

namespace kit {
class SymbolView;
}

// A symbol followed by a line of text that wraps, aligned on the text's first line.
class StatusLabel : public QWidget {
    Q_OBJECT
  public:
    // The symbol's colour, worked out when it paints so it follows the appearance.
    using Tint = std::function<QColor(const QWidget*)>;

    StatusLabel(const QString& text, const QString& symbol, Tint tint, QWidget* parent = nullptr);

    void set(const QString& text, const QString& symbol, Tint tint);
    QString text() const;
    QString symbol() const;
    QLabel* label() const { return label_; }

  private:
    kit::SymbolView* symbol_;
    QLabel* label_;
    Tint tint_;
};

// The secondary text colour, for symbols that only mark a state.
QColor secondaryTint(const QWidget* widget);

} // namespace orrindel
