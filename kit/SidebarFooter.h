#pragma once

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;

namespace orrindel::kit {

// A borderless button that fills its cell of a sidebar footer: the label sits at the left
// (20 pixels in), and the whole cell answers clicks.
class SidebarFooterButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SidebarFooterButton(const QString& text, QWidget* parent = nullptr);
    SidebarFooterButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    // 0.4 when disabled, else 0.6 while pressed, else 1.
    double opacity() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bar at the bottom of a sidebar: a divider, then one row 36 pixels high of footer buttons,
// on the bar material.
class SidebarFooter : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRowHeight = 36;

    explicit SidebarFooter(QWidget* parent = nullptr);

    void addButton(QAbstractButton* button);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QHBoxLayout* row_;
};

// The sidebar with the footer pinned under it; the sidebar's list ends at the footer, so its
// last rows scroll up to it rather than under it.
QWidget* withSidebarFooter(QWidget* sidebar, SidebarFooter* footer, QWidget* parent = nullptr);

} // namespace orrindel::kit
