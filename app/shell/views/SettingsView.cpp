/*
 * Shows one settings tab at a time and keeps the window's size and title in step with it. A click
 * stores the tab and displays it; a change of the stored value from elsewhere arrives through the
 * store's signal and ends in the same display(). That function makes a tab's content at its first
 * showing and keeps it in a map, so later switches only hide and show. sizeContent() then fits the
 * height, and runs again when the file history changes.
 */
#include "app/shell/views/SettingsView.h"

#include "app/application/AppModel.h"
#include "app/common/SecondaryButtons.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/model/SettingsStore.h"
#include "app/shell/views/GeneralSettingsView.h"
#include "app/shell/views/SettingsTabBar.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/Divider.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orrindel {

SettingsView::SettingsView(Setup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)) {
    setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabBar_ = new SettingsTabBar(this);
    layout->addWidget(tabBar_);
    layout->addWidget(new kit::Divider(this));

    connect(tabBar_, &SettingsTabBar::selected, this, &SettingsView::selectTab);
    connect(&setup_.settings, &SettingsStore::changed, this, [this](const QString& key) {
        if (key == QLatin1String(settingsTabKey))
            followStoredTab();
    });
    // This can arrive while another tab shows; sizeContent() then measures that tab again, and
    // File Changes gets its height when it is next displayed.
    connect(&setup_.model.fileChangesArea(), &FileChangesModel::fileHistoryChanged, this,
            &SettingsView::sizeContent);
    followStoredTab();
}

QString SettingsView::titleFor(SettingsTab tab) {
    return QStringLiteral("Settings \u2014 ") + title(tab);
}

GeneralSettingsView* SettingsView::general() const {
    return static_cast<GeneralSettingsView*>(content(SettingsTab::general));
}

QWidget* SettingsView::content(SettingsTab tab) const {
    auto found = contents_.find(tab);
    return found == contents_.end() ? nullptr : found->second;
}

void SettingsView::selectTab(SettingsTab tab) {
    // Only a differing value is written. display() runs either way, and running it twice for one
    // tab ends in the same state.
    if (setup_.settings.text(QLatin1String(settingsTabKey)) != rawValue(tab))
        setup_.settings.setText(QLatin1String(settingsTabKey), rawValue(tab));
    display(tab);
}

void SettingsView::followStoredTab() {
    display(settingsTabOrDefault(setup_.settings.text(QLatin1String(settingsTabKey))));
}

void SettingsView::display(SettingsTab tab) {
    tab_ = tab;
    tabBar_->setSelection(tab);
    QWidget* shown = content(tab);
    if (!shown) {
        shown = makeContent(tab);
        contents_[tab] = shown;
        layout()->addWidget(shown);
        styleButtonsAsSecondary(shown);
    }
    // The other tabs go before this one shows: beside them for a moment (a tab may size itself as
    // it shows), it would make the window as tall as both together.
    for (auto& [each, widget] : contents_)
        if (each != tab)
            widget->setVisible(false);
    shown->setVisible(true);
    sizeContent();
    window()->setWindowTitle(titleFor(tab));
}

QWidget* SettingsView::makeContent(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return new GeneralSettingsView(setup_.model, setup_.settings, setup_.accents,
                                       setup_.updates, setup_.openWindow, this);
    case SettingsTab::fileChanges:
        // An empty function leads to the blank widget at the end, so display() still has something
        // to show and size.
        if (setup_.fileChanges)
            return setup_.fileChanges(this);
        break;
    case SettingsTab::backups:
        if (setup_.backups)
            return setup_.backups(this);
        break;
    }
    return new QWidget(this);
}

void SettingsView::sizeContent() {
    QWidget* shown = content(tab_);
    if (!shown)
        return;
    if (tab_ == SettingsTab::fileChanges) {
        shown->setFixedHeight(setup_.model.fileChangesArea().fileHistory().empty()
                                  ? fileChangesEmptyHeight
                                  : fileChangesHeight);
    } else {
        shown->setMinimumHeight(0);
        shown->setMaximumHeight(QWIDGETSIZE_MAX);
        // A widget without a layout, such as the blank one, reports a size hint of -1; it becomes
        // 0 here, since a fixed height can't be negative.
        shown->setFixedHeight(std::max(0, shown->sizeHint().height()));
    }
    adjustSize();
    if (window() != this)
        window()->adjustSize();
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The view may have been put into another window since display() last set a title, so its
    // present window gets the title here.
    window()->setWindowTitle(titleFor(tab_));
    for (auto& [tab, widget] : contents_)
        styleButtonsAsSecondary(widget);
}

} // namespace orrindel
