#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace orrindel::kit {

// A titled group of a settings-style screen: the title, the content (items 12 pixels apart) and
// a footer; a missing title or footer takes no space.
class CorvoSection : public QWidget {
    Q_OBJECT
  public:
    CorvoSection(const std::optional<QString>& title, const std::optional<QString>& footer,
                 QWidget* parent = nullptr);

    // Adds one item to the content.
    void addWidget(QWidget* widget);
    QVBoxLayout* contentLayout() const { return content_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* footerLabel() const { return footer_; }

  private:
    QLabel* title_ = nullptr;
    QVBoxLayout* content_;
    QLabel* footer_ = nullptr;
};

} // namespace orrindel::kit
