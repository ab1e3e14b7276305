/*
 * Shows one setup page at a time and puts a newly built one in its place when the setup model
 * moves to another page. What a page holds in its widgets is therefore lost on the way, and coming
 * back to it starts from the models again. The view also asks the setup model for a new snapshot
 * each time it is shown and each time an open sheet has closed.
 */
#include "app/onboarding/views/OnboardingView.h"

#include "app/application/AppModel.h"
#include "app/filechanges/FileChangesModel.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/AgentsPage.h"
#include "app/onboarding/views/BackupsPage.h"
#include "app/onboarding/views/DonePage.h"
#include "app/onboarding/views/KeltoPage.h"
#include "app/onboarding/views/SecretsPage.h"
#include "app/onboarding/views/WaitPage.h"
#include "app/onboarding/views/WelcomePage.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "kit/ContentWash.h"

#include <QVBoxLayout>

namespace orrindel {

OnboardingView::OnboardingView(OnboardingContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    kit::contentWash(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Taken before the connections are made, so that a sheet already open now is noticed when it
    // closes.
    sheetWasOpen_ = context_.model.hasSheetOpen();
    connect(&context_.model.onboardingArea(), &OnboardingModel::onboardingPageChanged, this,
            &OnboardingView::showPage);
    // The signals below do not say that a sheet closed, so each one compares hasSheetOpen() with
    // the last answer. The answers open, open, closed lead to one new snapshot, at the third.
    // Every connection gets its own copy of the lambda, but all of them share sheetWasOpen_.
    auto followSheets = [this] {
        const bool open = context_.model.hasSheetOpen();
        if (sheetWasOpen_ && !open)
            context_.model.onboardingArea().refreshOnboardingSnapshot();
        sheetWasOpen_ = open;
    };
    connect(&context_.model, &AppModel::changed, this, followSheets);
    connect(&context_.model.sheets(), &SheetsModel::changed, this, followSheets);
    connect(&context_.model.selection(), &SelectionModel::changed, this, followSheets);
    connect(&context_.model.library(), &LibraryModel::changed, this, followSheets);
    connect(&context_.model.fileChangesArea(), &FileChangesModel::changed, this, followSheets);
    showPage();
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    context_.model.onboardingArea().refreshOnboardingSnapshot();
}

void OnboardingView::showPage() {
    const OnboardingPage wanted = context_.model.onboardingArea().onboardingPage();
    // The test of page_ matters on the first call: shown_ starts as welcome, so comparing the
    // pages alone would leave a setup that begins there with nothing to show.
    if (page_ && wanted == shown_)
        return;
    shown_ = wanted;
    delete page_.data();
    page_ = makePage(wanted);
    layout()->addWidget(page_);
}

OnboardingPageLayout* OnboardingView::makePage(OnboardingPage page) {
    switch (page) {
    case OnboardingPage::welcome:
        return new WelcomePage(context_, this);
    case OnboardingPage::kelto:
        return new KeltoPage(context_, this);
    case OnboardingPage::agents:
        return new AgentsPage(context_, this);
    case OnboardingPage::secrets:
        return new SecretsPage(context_, this);
    case OnboardingPage::waitForSecrets:
        return new WaitPage(context_, this);
    case OnboardingPage::backups:
        return new BackupsPage(context_, this);
    case OnboardingPage::done:
        return new DonePage(context_, this);
    }
    // Reached only with a value outside the cases above; showPage() still gets a page to put in
    // the layout.
    return new WelcomePage(context_, this);
}

} // namespace orrindel
