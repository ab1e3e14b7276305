#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QCheckBox;
class QPushButton;

namespace orrindel {

class AppIconPicker;
class AppModel;
class SettingsSection;
class SettingsStore;
class UpdateController;

namespace kit {
class AccentPicker;
class AccentStore;
class CorvoRow;
} // namespace kit

// The General tab: the accent and the application icon, automatic update checks while updates
// are on, and the guided setup.
class GeneralSettingsView : public QWidget {
    Q_OBJECT

  public:
    using OpenWindow = std::function<void(const std::string& id)>;

    GeneralSettingsView(AppModel& model, SettingsStore& settings, kit::AccentStore& accents,
                        UpdateController& updates, OpenWindow openWindow,
                        QWidget* parent = nullptr);

    kit::AccentPicker* accentPicker() const { return accentPicker_; }
    AppIconPicker* iconPicker() const { return iconPicker_; }
    // Null while updates are off.
    SettingsSection* updatesSection() const { return updatesSection_; }
    QCheckBox* automaticChecks() const { return automaticChecks_; }
    kit::CorvoRow* setupRow() const { return setupRow_; }
    QPushButton* showSetupAgainButton() const { return showSetupAgain_; }

  private:
    void refreshSetupRow();

    AppModel& model_;
    OpenWindow openWindow_;
    kit::AccentPicker* accentPicker_;
    AppIconPicker* iconPicker_;
    SettingsSection* updatesSection_ = nullptr;
    QCheckBox* automaticChecks_ = nullptr;
    kit::CorvoRow* setupRow_;
    QPushButton* showSetupAgain_;
};

} // namespace orrindel
