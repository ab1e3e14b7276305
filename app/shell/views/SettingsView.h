#pragma once

#include "app/common/SettingsForm.h"
#include "app/shell/SettingsTab.h"

#include <QWidget>

#include <functional>
#include <map>
#include <string>

namespace orrindel {

class AppModel;
class GeneralSettingsView;
class SettingsStore;
class SettingsTabBar;
class UpdateController;

namespace kit {
class AccentStore;
}

// The settings window's content: the tab bar, and below it the selected tab, 600 pixels wide
// and as high as the tab needs (File Changes: 240 while the File History is empty, else 460).
// The tab is kept under "settingsTab", so the window opens on the tab last shown or the one
// another window asked for; the window's title says it is the settings and names the tab.
class SettingsView : public QWidget {
    Q_OBJECT

  public:
    // Makes the content of a tab that another part of the application provides.
    using TabContent = std::function<QWidget*(QWidget* parent)>;
    using OpenWindow = std::function<void(const std::string& id)>;

    struct Setup {
        AppModel& model;
        SettingsStore& settings;
        kit::AccentStore& accents;
        UpdateController& updates;
        OpenWindow openWindow;
        // Empty: the tab shows nothing yet.
        TabContent fileChanges;
        TabContent backups;
    };

    static constexpr int contentWidth = SettingsForm::contentWidth;
    static constexpr int fileChangesEmptyHeight = 240;
    static constexpr int fileChangesHeight = 460;

    explicit SettingsView(Setup setup, QWidget* parent = nullptr);

    SettingsTab tab() const { return tab_; }
    // "Settings — " and the tab's title.
    static QString titleFor(SettingsTab tab);
    // Stores the tab and shows it.
    void selectTab(SettingsTab tab);

    SettingsTabBar* tabBar() const { return tabBar_; }
    GeneralSettingsView* general() const;
    // The content of the tab, made when it is first shown; null before.
    QWidget* content(SettingsTab tab) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void followStoredTab();
    void display(SettingsTab tab);
    QWidget* makeContent(SettingsTab tab);
    void sizeContent();

    Setup setup_;
    SettingsTab tab_ = SettingsTab::general;
    SettingsTabBar* tabBar_;
    std::map<SettingsTab, QWidget*> contents_;
};

} // namespace orrindel
