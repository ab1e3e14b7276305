// The Install kelto page proposes the PATH line for the login shell that setup's model knows.

#include "app/onboarding/views/KeltoPage.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/CommandBox.h"
#include "kit/CorvoButton.h"
#include "tests/app/onboarding/views/SetupFixture.h"

#include <QPushButton>

namespace orrindel::testing {
namespace {

// Runs the page under several login shells, through the labels, buttons and command box a user
// would see.
class KeltoPageTest : public SetupFixture {
  protected:
    // The page's texts joined, as the labels hold them.
    QString pageText() const {
        QStringList texts;
        // The search goes through nested children too and takes hidden labels as well, so a match
        // shows that a label holds the text, not that it is on screen.
        for (const QLabel* label : page().findChildren<QLabel*>())
            texts << label->text();
        // The line break keeps the end of one label and the start of the next from forming a match
        // together.
        return texts.join(QStringLiteral("\n"));
    }
};

TEST_F(KeltoPageTest, TheHintFollowsTheLoginShellOfTheModel) {
    struct Case {
        std::optional<std::string> shell;
        // A phrase the page must contain; for fish it is an instruction, not a file name.
        QString file;
        QString command;
    };
    const QString exportLine = QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\"");
    const Case cases[] = {
        {"/usr/bin/zsh", QStringLiteral("~/.zshrc"), exportLine},
        {"/bin/bash", QStringLiteral("~/.bashrc"), exportLine},
        {"/usr/bin/fish", QStringLiteral("run this once"),
         QStringLiteral("fish_add_path ~/.local/bin")},
        {std::nullopt, QStringLiteral("your shell's setup file"), exportLine},
    };
    for (const Case& c : cases) {
        // The window goes before the model it shows.
        window_.reset();
        // Set before loadedModel(), so that the model is loaded with this round's shell. The
        // lambda holds its own copy of the value.
        loginShell = [shell = c.shell] { return shell; };
        loadedModel();
        model->onboardingArea().setSetupKind(SetupKind::firstComputer);
        model->onboardingArea().setOnboardingPage(OnboardingPage::kelto);
        openWindow();
        const std::string shell = c.shell.value_or("no shell");
        // pageAs() gives null when another page is up, so the assertion stops the test before the
        // pointer is used.
        ASSERT_NE(pageAs<KeltoPage>(), nullptr) << shell;
        EXPECT_EQ(pageAs<KeltoPage>()->commandBox()->command(), c.command) << shell;
        EXPECT_TRUE(pageText().contains(c.file)) << shell << ": " << pageText().toStdString();
    }
}

TEST_F(KeltoPageTest, InstallAndSkipThisStepKeepTheKitsPaddingBesideTheirLabels) {
    loadedModel();
    model->onboardingArea().setSetupKind(SetupKind::firstComputer);
    model->onboardingArea().setOnboardingPage(OnboardingPage::kelto);
    openWindow();
    ASSERT_NE(pageAs<KeltoPage>(), nullptr);
    for (const QString& label :
         {QStringLiteral("Install kelto Command"), QStringLiteral("Skip This Step")}) {
        QPushButton* button = nullptr;
        // Hidden buttons with the same text are passed over, since their width says nothing about
        // the layout on screen.
        for (QPushButton* each : page().findChildren<QPushButton*>())
            if (each->text() == label && each->isVisibleTo(window_.get()))
                button = each;
        ASSERT_NE(button, nullptr) << label.toStdString();
        const int text = button->fontMetrics().horizontalAdvance(label);
        // Half of the width left over by the text is the padding on one side: a 200 pixel button
        // with 140 pixels of text has 30.
        EXPECT_GE((button->width() - text) / 2, kit::CorvoButton::labelInset(*button))
            << label.toStdString() << ": " << button->width() << " pixels for " << text;
    }
}

} // namespace
} // namespace orrindel::testing
