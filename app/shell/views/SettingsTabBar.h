#pragma once

#include "app/shell/SettingsTab.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace orrindel {

// One tab's button: its symbol above its title, on a rounded wash of the accent when selected.
class SettingsTabButton : public QAbstractButton {
    Q_OBJECT

  public:
    SettingsTabButton(SettingsTab tab, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    SettingsTab tab_;
    // The ring shows for focus the user gave it, with the keyboard or a click; not for the focus
    // a window gives its first control when it opens.
    bool ringShown_ = false;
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
