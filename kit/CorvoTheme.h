#pragma once

#include "kit/Accent.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace orrindel::kit {

class AccentStore;

// Gives windows the user's accent: the kit widgets inside read it, and the window's highlight
// (selection and keyboard focus) takes its fill. Follows changes of the stored choice and
// switches between light and dark palettes. One theme serves every window of the application.
class CorvoTheme : public QObject {
    Q_OBJECT
  public:
    // `fallback` stands in when the stored id names no preset; the stored text is left as it is.
    CorvoTheme(AccentStore& store, Accent fallback, QObject* parent = nullptr);

    // The accent in effect.
    Accent accent() const;

    // Themes the window now and whenever the choice or the window's palette changes.
    void apply(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh(QWidget* window);
    void refreshAll();

    AccentStore& store_;
    Accent fallback_;
    QList<QPointer<QWidget>> windows_;
    bool refreshing_ = false;
};

} // namespace orrindel::kit
