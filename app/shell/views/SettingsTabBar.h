#pragma once

#include "app/shell/SettingsTab.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace orrindel {

// One tab's button: its symbol above its title, on a rounded wash of the accent when selected.
// With the keyboard focus it shows the kit's ring, however the focus came: a window that opens
// from the keyboard gives it its first control.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT

  public:
    SettingsTabButton(SettingsTab tab, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SettingsTab tab_;
};

// The row of the settings window's tabs, in their order, across the full width.
class SettingsTabBar : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsTabBar(QWidget* parent = nullptr);

    SettingsTab selection() const { return selection_; }
    // Shows the tab as selected; emits nothing.
    void setSelection(SettingsTab tab);
    SettingsTabButton* button(SettingsTab tab) const;

  signals:
    // The user pressed the button of a tab that was not selected.
    void selected(SettingsTab tab);

  private:
    std::vector<SettingsTabButton*> buttons_;
    SettingsTab selection_ = SettingsTab::general;
};

} // namespace orrindel
