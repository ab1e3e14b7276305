#pragma once

#include <QAccessible>
#include <QObject>

#include <memory>

namespace orrindel {

class AtspiGuard;

// Puts an AtspiGuard in front of Qt's accessibility bridge on the accessibility bus as soon as
// the bridge answers there: at once when it already does, else right after accessibility comes
// on (a screen reader may turn it on while the application runs; Qt publishes the bridge just
// after it tells its observers). Ending it puts the bridge back. One per application, on the
// main thread, after the application object.
class AtspiGuardInstaller : public QObject, public QAccessible::ActivationObserver {
  public:
    AtspiGuardInstaller();
    ~AtspiGuardInstaller() override;
    AtspiGuardInstaller(const AtspiGuardInstaller&) = delete;
    AtspiGuardInstaller& operator=(const AtspiGuardInstaller&) = delete;

    void accessibilityActiveChanged(bool active) override;

    // Whether the guard stands in front of the bridge now.
    bool guarding() const;

  private:
    void takeOver();

    std::unique_ptr<AtspiGuard> guard_;
};

} // namespace orrindel
