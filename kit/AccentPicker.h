#pragma once

#include "kit/Accent.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace orrindel::kit {

class AccentStore;

// The kit's round swatch: the accent's fill in a circle (a colour wheel for the system accent)
// with a ring in the accent's fill around it when selected.
class AccentCircle : public QAbstractButton {
    Q_OBJECT
  public:
    explicit AccentCircle(Accent accent, QWidget* parent = nullptr);

    const Accent& accent() const { return accent_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Accent accent_;
};

// A row of swatches, one per preset and one choice (makeChoiceGroup), with which the user
// chooses the accent. The swatch of the accent in effect is selected (so the theme's fallback
// when the stored id names no preset); choosing a swatch stores its id, and the theme recolours
// every window.
class AccentPicker : public QWidget {
    Q_OBJECT
  public:
    // Makes the swatch for one accent; the picker sets its tooltip, name and checked state.
    using Swatch = std::function<QAbstractButton*(const Accent& accent)>;

    AccentPicker(AccentStore& store, const std::vector<Accent>& presets, QWidget* parent = nullptr);
    AccentPicker(AccentStore& store, const std::vector<Accent>& presets, Swatch swatch,
                 QWidget* parent = nullptr);

    const std::vector<QAbstractButton*>& swatches() const { return swatches_; }

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void syncSelection();

    std::vector<Accent> presets_;
    std::vector<QAbstractButton*> swatches_;
    bool syncing_ = false;
};

} // namespace orrindel::kit
