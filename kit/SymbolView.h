#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orrindel::kit {

// A symbol drawn in a colour worked out when it paints (for example the accent's text colour),
// so it follows the accent and the appearance.
class SymbolView : public QWidget {
    Q_OBJECT
  public:
    using Color = std::function<QColor(const QWidget*)>;

    SymbolView(QString name, int size, Color color, QWidget* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor currentColor() const { return color_(this); }

    QSize sizeHint() const override { return {size_, size_}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString name_;
    int size_;
    Color color_;
};

} // namespace orrindel::kit
