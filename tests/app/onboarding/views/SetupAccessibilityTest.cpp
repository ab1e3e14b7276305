// The setup window as a screen reader meets it: each page names its controls,
// reads its labels as shown, and offers nothing hidden; a project name set through the
// accessibility interface is the one created; its question before changes pause reads as the
// window's alerts do.

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/SecretsPage.h"
#include "app/onboarding/views/WelcomePage.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/app/support/AccessibilityGaps.h"

#include <QAccessibleEditableTextInterface>
#include <QLineEdit>
#include <QMessageBox>

namespace orrindel::testing {
namespace {

class SetupAccessibilityTest : public SetupFixture {
  protected:
    void expectNoGaps(const char* state) {
        settle();
        for (const std::string& gap : accessibilityGaps(window_.get()))
            ADD_FAILURE() << state << ": " << gap;
    }
};

TEST_F(SetupAccessibilityTest, EveryPageNamesItsControlsAndHidesWhatItDoesNotShow) {
    loadedModel();
    ASSERT_TRUE(model->showsOnboarding());
    openWindow();
    expectNoGaps("welcome");
    EXPECT_FALSE(page().stepLabel()->isVisible()) << "no step on the welcome page";

    struct Case {
        SetupKind kind;
        OnboardingPage page;
        const char* name;
    };
    for (const Case& c :
         {Case{SetupKind::firstComputer, OnboardingPage::kelto, "kelto"},
          Case{SetupKind::firstComputer, OnboardingPage::agents, "agents"},
          Case{SetupKind::firstComputer, OnboardingPage::secrets, "secrets"},
          Case{SetupKind::firstComputer, OnboardingPage::backups, "backups"},
          Case{SetupKind::firstComputer, OnboardingPage::done, "done"},
          Case{SetupKind::additionalComputer, OnboardingPage::waitForSecrets, "wait"}}) {
        model->onboardingArea().setSetupKind(c.kind);
        model->onboardingArea().setOnboardingPage(c.page);
        settle();
        expectNoGaps(c.name);
    }
    // The last page has no step and nothing to skip; both are hidden, not merely invisible.
    model->onboardingArea().setSetupKind(SetupKind::firstComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::done);
    settle();
    EXPECT_FALSE(page().stepLabel()->isVisible());
    EXPECT_FALSE(page().skipSetupButton()->isVisible());
}

TEST_F(SetupAccessibilityTest, AProjectNameSetThroughTheAccessibilityInterfaceIsTheOneCreated) {
    loadedModel();
    model->onboardingArea().setSetupKind(SetupKind::firstComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::secrets);
    openWindow();
    auto* secrets = pageAs<SecretsPage>();
    ASSERT_NE(secrets, nullptr);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(secrets->nameField());
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->editableTextInterface(), nullptr);
    field->editableTextInterface()->replaceText(0, field->textInterface()->characterCount(),
                                                QStringLiteral("my-app"));
    settle();
    EXPECT_EQ(model->onboardingArea().onboardingProjectName(), "my-app");
    ASSERT_EQ(primaryText(), "Create Project");
    clickPrimary();
    EXPECT_TRUE(projectExists("my-app"));
    EXPECT_FALSE(projectExists("my-project"));
}

// Setup asked for again: choosing another computer first asks whether to pause changes. The
// question has the information icon, named, as every other alert of the window, and starts with
// what it shows, no unnamed part.
TEST_F(SetupAccessibilityTest, ThePauseChangesQuestionShowsTheNamedInformationIcon) {
    settings->setText(QStringLiteral("onboardingState"), QStringLiteral("finished"));
    loadedModel();
    model->onboardingArea().restartOnboarding();
    ASSERT_TRUE(model->onboardingArea().onboardingAskedAgain());
    openWindow();
    auto* welcome = pageAs<WelcomePage>();
    ASSERT_NE(welcome, nullptr);
    QTest::mouseClick(page().footer()->secondaryButton(), Qt::LeftButton);
    settle();
    QMessageBox* box = welcome->anotherComputerConfirmation();
    ASSERT_TRUE(box && box->isVisible()) << "no question before changes pause";
    EXPECT_EQ(box->text(), "This pauses changes on this computer until your secrets arrive.");
    EXPECT_EQ(box->defaultButton()->text(), "Pause Changes");

    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(shownIconNames(box), std::vector<std::string>{"Information"});
    for (const std::string& gap : accessibilityGaps(box))
        ADD_FAILURE() << gap;
    if (const auto unnamed = unnamedStart(box))
        ADD_FAILURE() << "the question: " << *unnamed;
}

} // namespace
} // namespace orrindel::testing
