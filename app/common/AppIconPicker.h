#pragma once

#include "app/model/AppIcon.h"

#include <QAbstractButton>
#include <QWidget>

#include <vector>

namespace orrindel {

class SettingsStore;

// One design in the picker: its image for the appearance the cell paints in, with a ring in the
// accent when it is the chosen one.
class AppIconCell : public QAbstractButton {
    Q_OBJECT

  public:
    AppIconCell(AppIcon icon, QWidget* parent = nullptr);

    AppIcon icon() const { return icon_; }
    // The design with room for the focus ring around it.
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AppIcon icon_;
};

// The row of the six designs, one choice (kit::makeChoiceGroup). The chosen one (Starlight when
// the stored text names none) is selected; choosing a cell stores its name under "appIcon",
// which every window's icon follows.
class AppIconPicker : public QWidget {
    Q_OBJECT

  public:
    explicit AppIconPicker(SettingsStore& settings, QWidget* parent = nullptr);

    const std::vector<AppIconCell*>& cells() const { return cells_; }

  private:
    void syncSelection();

    SettingsStore& settings_;
    std::vector<AppIconCell*> cells_;
};

// The image of the chosen design, stretched to the space it is given; for the setup pages.
class AppIconImage : public QWidget {
    Q_OBJECT

  public:
    explicit AppIconImage(SettingsStore& settings, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {64, 64}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SettingsStore& settings_;
};

} // namespace orrindel
