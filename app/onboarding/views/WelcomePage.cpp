/*
 * Introduces the application and asks which kind of computer this is, passing the answer to
 * setup().chooseSetupKind(). The first-computer answer is passed on at once. The other answer goes
 * through chooseAnotherComputer(), which may ask for confirmation first, and then only the alert's
 * confirming button passes it on.
 */
#include "app/onboarding/views/WelcomePage.h"

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/PauseChangesConfirmation.h"
#include "kit/Environment.h"
#include "kit/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// The returned layout has no parent; the caller must add it to another layout, which takes
// ownership of it.
QLayout* featureRow(const QString& symbol, const QString& markdown) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* view = new kit::SymbolView(
        symbol, 18, [](const QWidget* w) { return kit::accentOf(w).text().resolve(w); });
    auto* frame = new QWidget;
    // Symbols differ in width, so each is centred in a frame of the same 20 pixels. This keeps the
    // texts of all rows on one left edge.
    frame->setFixedWidth(20);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(view, 0, Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(frame, 0, Qt::AlignTop);
    row->addWidget(fixedText(markdown), 1);
    return row;
}

} // namespace

WelcomePage::WelcomePage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Welcome to Orrindel"), true, parent) {
    auto* features = new QVBoxLayout;
    features->setSpacing(12);
    features->addLayout(featureRow(QStringLiteral("key.icloud"),
                                   QStringLiteral("Your secrets live in your keyring, grouped by "
                                                  "project.")));
    features->addLayout(
        featureRow(QStringLiteral("square.stack"),
                   QStringLiteral("`shared` holds secrets every project can use.")));
    features->addLayout(featureRow(
        QStringLiteral("terminal"),
        QStringLiteral("AI agents run commands through `kelto`, which passes secrets to the "
                       "command as environment variables, so agents can use them without "
                       "looking up the values.")));
    addContent(features);
    addContent(fixedText(QStringLiteral("Your secrets stay on this computer. Another computer "
                                        "gets them by restoring a backup made here."),
                         PageTextStyle::secondary));
    addContent(fixedText(QStringLiteral("Is this your first computer with Orrindel?"),
                         PageTextStyle::headline));

    footer()->set({
        .secondary = OnboardingFooter::Action{QStringLiteral("I Use It on Another Computer"),
                                              [this] { chooseAnotherComputer(); }},
        .primary =
            OnboardingFooter::Action{QStringLiteral("This Is My First Computer"),
                                     [this] { setup().chooseSetupKind(SetupKind::firstComputer); }},
        .focusesPrimary = true,
    });
    finishBuilding();
}

// The question comes up only when setup is being asked again and this computer is not yet waiting.
// On a first run, or when the wait is already on, the choice is made directly.
void WelcomePage::chooseAnotherComputer() {
    if (!setup().onboardingAskedAgain() || setup().awaitingSync()) {
        setup().chooseSetupKind(SetupKind::additionalComputer);
        return;
    }
    // The pointer clears itself when the closed box is deleted, so a second click while the box is
    // up does nothing, and a click after Cancel asks again.
    if (confirmation_)
        return;
    // Capturing the page is sound because the page is the box's parent: destroying the page
    // destroys the box and its callback too.
    auto* box = pauseChangesConfirmation(
        this, [this] { setup().chooseSetupKind(SetupKind::additionalComputer); });
    confirmation_ = box;
    box->open();
}

} // namespace orrindel
