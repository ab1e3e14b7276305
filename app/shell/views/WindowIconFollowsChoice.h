#pragma once

#include <QObject>

class QWidget;

namespace orrindel {

class SettingsStore;

// Gives the application's windows the icon the user chose under "appIcon", in the variant of
// the window's appearance: when the window is first shown, and again when the choice or the
// appearance changes. The default design, and text that names no design, show the
// application's own icon. Lives as long as the window it follows.
class WindowIconFollowsChoice : public QObject {
    Q_OBJECT

  public:
    WindowIconFollowsChoice(SettingsStore& settings, QWidget* window);

    // The icon's image name in effect; empty for the application's own icon.
    const QString& appliedName() const { return applied_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply();

    SettingsStore& settings_;
    QWidget* window_;
    QString applied_;
};

} // namespace orrindel
