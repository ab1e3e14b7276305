/*
 * Tests the section in the main window that lists the setup steps still open after setup was
 * skipped or finished. A test stores how setup ended, loads the model, and then asks for the
 * section, which builds the window on first use. Pressing a row's control acts on the model, and
 * the rows are read again to see whether the step has gone. That order matters, because the window
 * needs a model to show.
 */
#include "app/onboarding/views/GetStartedSection.h"
#include "app/editor/AddSecretSheet.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/main/MainWindow.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "kit/CorvoButton.h"
#include "kit/HoverTip.h"
#include "tests/app/onboarding/views/SetupFixture.h"
#include "tests/app/support/PresentedSheets.h"

#include <QLineEdit>

namespace orrindel::testing {
namespace {

class GetStartedSectionTest : public SetupFixture {
  protected:
    // Called before loadedModel, so the model starts as if setup had ended in an earlier run.
    void endedSetup(const char* state) {
        settings->setText(QStringLiteral("onboardingState"), QString::fromLatin1(state));
    }
    // Builds the window on the first call and returns the same section after that. Once main_ is
    // reset, the next call builds a new window on the model of that moment. It settles just when
    // building, so a test settles by itself after a click.
    GetStartedSection& section() {
        if (!main_) {
            main_ = std::make_unique<MainWindow>(*model);
            // Lets the sheets the model asks for appear under this window, where findChild can
            // find them.
            presentSheets(*model, main_.get());
            main_->resize(1100, 700);
            main_->show();
            settle();
        }
        return *main_->getStarted();
    }
    // A row's control can be a button, a label or null. qobject_cast passes null through, so a row
    // without a control gives an empty text.
    QString controlText(const GetStartedSection::Row& row) const {
        if (auto* button = qobject_cast<QPushButton*>(row.control))
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(row.control))
            return label->text();
        return {};
    }
    // Null when the step has no row or its control is not a button, so tests click the result for
    // rows they know to have one.
    QPushButton* button(OnboardingStep step) {
        for (const auto& row : section().rows())
            if (row.step == step)
                return qobject_cast<QPushButton*>(row.control);
        return nullptr;
    }
    // The window shows the fixture's model and has to go before it.
    void TearDown() override { main_.reset(); }

    std::unique_ptr<MainWindow> main_;
};

TEST_F(GetStartedSectionTest, SkippedSetupListsEveryOpenStepWithItsAction) {
    endedSetup("skipped");
    loadedModel();
    ASSERT_TRUE(section().isVisible());
    const std::vector<QString> titles{"Install kelto", "Tell Your Agents", "Add Your First Secrets",
                                      "Turn On Backups"};
    EXPECT_EQ(section().titles(), titles);
    std::vector<QString> controls;
    for (const auto& row : section().rows())
        controls.push_back(controlText(row));
    const std::vector<QString> expected{"Install", "Copy Setup Prompt", "Add Secret", "Turn On"};
    EXPECT_EQ(controls, expected);
    EXPECT_EQ(kit::HoverTip::of(section().hideButton()), "Hide Get Started");

    // Copying the prompt finishes the agents step when no agent is installed.
    button(OnboardingStep::agents)->click();
    settle();
    EXPECT_EQ(section().titles().size(), 3u);
    EXPECT_TRUE(clipboard->text()->contains(QStringLiteral("kelto")));
}

TEST_F(GetStartedSectionTest, ItsButtonsKeepTheKitsPaddingBesideTheirLabels) {
    endedSetup("skipped");
    loadedModel();
    ASSERT_TRUE(section().isVisible());
    int checked = 0;
    for (const auto& row : section().rows())
        if (auto* button = qobject_cast<QPushButton*>(row.control)) {
            // The label's width is taken off the button's and the rest halved: 100 pixels with a
            // text of 60 leave 20 on each side, which must not be less than the kit's inset.
            const int text = button->fontMetrics().horizontalAdvance(button->text());
            EXPECT_GE((button->width() - text) / 2, kit::CorvoButton::labelInset(*button))
                << button->text().toStdString() << ": " << button->width() << " pixels for "
                << text;
            ++checked;
        }
    // Without this count the loop would also pass if it met no button at all.
    EXPECT_GE(checked, 3);
}

TEST_F(GetStartedSectionTest, AddingASecretInTheSheetRemovesItsRow) {
    endedSetup("finished");
    loadedModel();
    button(OnboardingStep::secrets)->click();
    AddSecretSheet* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = main_->findChild<AddSecretSheet*>()); }));
    QTest::keyClicks(sheet->nameField(), "token");
    QTest::keyClicks(sheet->valueEditor(), "t-1");
    sheet->addButton()->click();
    // Waits until the sheet is really gone, so the rows are read after the secret was added.
    ASSERT_TRUE(waitFor([&] { return !main_->findChild<AddSecretSheet*>(); }));
    settle();
    const std::vector<QString> titles{"Install kelto", "Tell Your Agents", "Turn On Backups"};
    EXPECT_EQ(section().titles(), titles);
}

TEST_F(GetStartedSectionTest, UnsavedEditsDisableEveryButton) {
    endedSetup("skipped");
    loadedModel();
    // Opens the window first, so the edits reach a section already on screen with its buttons
    // enabled.
    section();
    model->selection().setDetailHasUnsavedChanges(true);
    settle();
    for (const auto& row : section().rows())
        EXPECT_FALSE(row.control->isEnabled()) << row.title->text().toStdString();
}

TEST_F(GetStartedSectionTest, AWaitingComputerChecksForArrivalsAndHasNoSecretsRow) {
    endedSetup("finished");
    loadedModel();
    // The choice starts the wait, which puts a row for the awaited secrets where the one for
    // adding them would be.
    model->onboardingArea().chooseSetupKind(SetupKind::additionalComputer);
    settle();
    const std::vector<QString> titles{"Install kelto", "Tell Your Agents",
                                      "Waiting for Your Secrets", "Backups on This Computer"};
    EXPECT_EQ(section().titles(), titles);
    EXPECT_EQ(button(OnboardingStep::waitForSecrets)->text(), "Check Now");
    EXPECT_EQ(section().rows().back().control, nullptr) << "no key has arrived: nothing to press";
}

TEST_F(GetStartedSectionTest, AFileAtTheLinksPathIsNamedButNotOffered) {
    endedSetup("skipped");
    // A plain file stands where the command's link would go. The row then shows a label in place
    // of the button, so nothing here can overwrite the file.
    write(inHome(".local/bin/kelto"), "mine\n");
    loadedModel();
    model->onboardingArea().refreshOnboardingSnapshot();
    settle();
    const auto& row = section().rows().front();
    EXPECT_EQ(controlText(row), "Another file is there");
    // The short label leaves the details to its tool tip, which carries the model's own account of
    // the problem.
    EXPECT_EQ(row.control->toolTip().toStdString(), model->onboardingArea().commandLinkProblem());
}

TEST_F(GetStartedSectionTest, HideIsFinalAlsoAfterARestart) {
    endedSetup("skipped");
    loadedModel();
    section().hideButton()->click();
    settle();
    EXPECT_FALSE(section().isVisible());
    EXPECT_TRUE(settings->boolean(QStringLiteral("onboardingChecklistHidden")));
    // The window goes before makeModel replaces its model. The next call of section then builds a
    // new one from the settings read again, where the hidden flag must still hold.
    main_.reset();
    restartSettings();
    makeModel().reload();
    EXPECT_FALSE(section().isVisible());
}

} // namespace
} // namespace orrindel::testing
