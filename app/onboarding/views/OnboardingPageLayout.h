#pragma once

#include "app/onboarding/views/OnboardingContext.h"
#include "app/onboarding/views/OnboardingFooter.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orrindel {

class BackupController;
class OnboardingModel;

// The frame of every setup page: a top row with the step label and "Skip Setup", the
// application icon on pages that show it, the title and the page's own content, scrolling
// above a footer of buttons that stays in view. A page fills in its content and footer and
// redraws them in `refresh`, which runs after every change of the model or the backups.
class OnboardingPageLayout : public QWidget {
    Q_OBJECT
  public:
    OnboardingPageLayout(const OnboardingContext& context, const QString& title, bool showsAppIcon,
                         QWidget* parent = nullptr);

    OnboardingFooter* footer() const { return footer_; }
    QLabel* stepLabel() const { return stepLabel_; }
    QPushButton* skipSetupButton() const { return skipSetup_; }
    QLabel* titleLabel() const { return title_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Reads the model again now instead of on the next turn of the event loop.
    void refreshNow();

  protected:
    bool focusNextPrevChild(bool next) override;
    // Called once the page's content is in place and after every change.
    virtual void refresh() {}
    void setTitle(const QString& title);
    // Items of the content, 20 pixels apart, in order.
    void addContent(QWidget* item);
    void addContent(QLayout* item);
    // Gives the primary button the starting focus when the footer asks for it; call once, after
    // the first refresh.
    void finishBuilding();

    const OnboardingContext& context() const { return context_; }
    AppModel& model() const { return context_.model; }
    OnboardingModel& setup() const;

  private:
    void scheduleRefresh();
    void updateHeader();
    void focusPrimary();
    void followBackups();

    OnboardingContext context_;
    QLabel* stepLabel_;
    QPushButton* skipSetup_;
    QLabel* title_;
    QScrollArea* scroll_;
    QVBoxLayout* content_;
    OnboardingFooter* footer_;
    QPointer<BackupController> backups_;
    QMetaObject::Connection backupsConnection_;
    bool refreshScheduled_ = false;
};

} // namespace orrindel
