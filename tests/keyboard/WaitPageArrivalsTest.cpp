#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/ArrivalList.h"
#include "app/onboarding/views/WaitPage.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/keyboard/Keys.h"

#include <QLabel>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace orrindel::testing {
namespace {

// The restore page of an additional computer while secrets arrive from the other one.
class WaitPageArrivals : public SetupFixture {
  protected:
    WaitPage* openWaiting() {
        loadedModel();
        model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
        model->onboardingArea().setOnboardingPage(OnboardingPage::waitForSecrets);
        openWindow([](QWidget*) {});
        EXPECT_TRUE(becomesActive(window_.get()));
        return pageAs<WaitPage>();
    }
    void arrive(const std::string& project, const std::string& name) {
        const auto projects = memory->listProjects();
        if (std::find(projects.begin(), projects.end(), project) == projects.end())
            memory->createProject(project);
        memory->addSecret({project, name, Bytes{'v'}, {}});
    }
};

// What arrives while the page is on screen is listed where it can be seen, and the keyboard
// stops only on what is shown.
TEST_F(WaitPageArrivals, ArrivedProjectsAreShownAndEveryTabStopIsOnScreen) {
    WaitPage* wait = openWaiting();
    ASSERT_TRUE(wait);
    ASSERT_EQ(wait->arrivalList()->message(), "Nothing has arrived yet.");

    arrive("web", "API_KEY");
    arrive("web", "DATABASE_URL");
    arrive("billing", "STRIPE_KEY");
    model->onboardingArea().checkForArrivals();
    settle();

    QScrollArea* area = wait->arrivalList()->listArea();
    ASSERT_TRUE(area->isVisible());
    const QRect shown = area->viewport()->rect();
    const auto labels = area->widget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4) << "two projects, each with its count";
    for (QLabel* label : labels) {
        const QRect at(label->mapTo(area->viewport(), QPoint(0, 0)), label->size());
        EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        EXPECT_TRUE(shown.contains(at)) << label->text().toStdString() << " lies outside the "
                                        << shown.height() << " pixels high list";
    }

    area->window()->activateWindow();
    page().footer()->primaryButton()->setFocus(Qt::TabFocusReason);
    for (const QPointer<QWidget>& stop : tabStops(window_.get())) {
        ASSERT_TRUE(stop);
        EXPECT_FALSE(stop->visibleRegion().isEmpty())
            << stop->metaObject()->className() << " \"" << stop->accessibleName().toStdString()
            << "\" takes the focus unseen";
    }
}

} // namespace
} // namespace orrindel::testing
