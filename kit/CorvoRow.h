#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace orrindel::kit {

class ElidedLabel;
class SymbolView;

// One labelled line of a settings-style screen: an optional symbol in the accent's text colour,
// a title, an optional subtitle (one shortened line for a path, else wrapped), then trailing
// controls. Rows with symbols line their text up after an 18-pixel column.
class CorvoRow : public QWidget {
    Q_OBJECT
  public:
    CorvoRow(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
             bool subtitleIsPath = false, const std::optional<QString>& systemImage = std::nullopt,
             QWidget* trailing = nullptr, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return title_; }
    // The subtitle's label (an ElidedLabel for a path), or null without a subtitle.
    QLabel* subtitleLabel() const { return subtitle_; }
    SymbolView* symbol() const { return symbol_; }
    QWidget* textColumn() const { return text_; }

  private:
    SymbolView* symbol_ = nullptr;
    QWidget* text_;
    ElidedLabel* title_;
    QLabel* subtitle_ = nullptr;
};

} // namespace orrindel::kit
