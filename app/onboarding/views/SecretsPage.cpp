/*
 * Lays out two panels, one for naming a project and one for filling it, and shows one at a time
 * depending on whether setup has a valid project. What the user types or clicks goes straight to
 * setup(), and refresh() reads the state back from there into the panels, the footer and the
 * status line. The page keeps no copy of that state, so a change made elsewhere shows at the next
 * refresh().
 */
#include "app/onboarding/views/SecretsPage.h"

#include "app/application/AppModel.h"
#include "app/common/StatusLabel.h"
#include "app/loading/LibraryModel.h"
#include "app/model/TextTrim.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/views/PageText.h"
#include "app/onboarding/views/StepStatusLine.h"
#include "app/selection/SelectionModel.h"
#include "core/store/NameRule.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/FieldBox.h"
#include "kit/PromptLineEdit.h"
#include "kit/StartingFocus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

namespace {

// Auto-default is off because a focused auto-default button in a dialog takes the Return key away
// from the default button, which here would be the footer's primary action.
QPushButton* secondaryButton(const QString& title) {
    auto* button = kit::CorvoButtonStyle::make(title, kit::CorvoButtonStyle::Role::secondary);
    button->setAutoDefault(false);
    return button;
}

} // namespace

SecretsPage::SecretsPage(const OnboardingContext& context, QWidget* parent)
    : OnboardingPageLayout(context, QStringLiteral("Add Your First Secrets"), false, parent),
      naming_(new QWidget), name_(new kit::PromptLineEdit),
      failure_(new StatusLabel(QString(), QStringLiteral("xmark.octagon.fill"))),
      useShared_(secondaryButton(QStringLiteral("Use shared"))), filling_(new QWidget),
      projectText_(dataText(QString())),
      import_(secondaryButton(QStringLiteral("Import a .env File"))),
      add_(secondaryButton(QStringLiteral("Add a Secret"))),
      status_(new StepStatusLine(QString(), StepStatusLine::Kind::open)) {
    addContent(fixedText(QStringLiteral(
        "Secrets are grouped by project. Make one for the app you're working on, or use `shared` "
        "for secrets every project can use.")));

    // Without a project: name one, or use shared.
    // Drawn, not a placeholder: a screen reader would hear the name twice.
    name_->setPrompt(QStringLiteral("Project name"));
    name_->setAccessibleName(QStringLiteral("Project name"));
    // Filled before textChanged is connected, so putting the stored name in the field does not
    // write it back to setup.
    name_->setText(QString::fromStdString(setup().onboardingProjectName()));
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { setup().setOnboardingProjectName(text.toStdString()); });
    auto* naming = new QVBoxLayout(naming_);
    naming->setContentsMargins(0, 0, 0, 0);
    naming->setSpacing(20);
    auto* field = new QVBoxLayout;
    field->setSpacing(8);
    field->addWidget(new kit::FieldBox(name_, kit::FieldBox::fieldInsets()));
    field->addWidget(
        dataText(QString::fromUtf8(NameRule::projectNameHint.data(),
                                   static_cast<qsizetype>(NameRule::projectNameHint.size())),
                 PageTextStyle::caption));
    // Why the name can't be a project, as the New Project sheet says it; a long name in it is
    // shortened, so the page keeps its width.
    failure_->hide();
    field->addWidget(failure_);
    naming->addLayout(field);
    auto* sharedRow = new QHBoxLayout;
    sharedRow->addWidget(useShared_);
    sharedRow->addStretch(1);
    naming->addLayout(sharedRow);
    // Using shared skips the name field and project creation. Both the window's selection and
    // setup's own project are set, so the two agree on where the first secrets go.
    connect(useShared_, &QPushButton::clicked, this, [this] {
        model().selection().setSelectedProject(std::string("shared"));
        setup().setOnboardingProject(std::string("shared"));
    });
    addContent(naming_);

    // With a project: fill it.
    projectText_->setTextFormat(Qt::RichText);
    auto* filling = new QVBoxLayout(filling_);
    filling->setContentsMargins(0, 0, 0, 0);
    filling->setSpacing(20);
    filling->addWidget(projectText_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(import_);
    buttons->addWidget(add_);
    buttons->addStretch(1);
    filling->addLayout(buttons);
    filling->addWidget(fixedText(
        QStringLiteral("Later, from a terminal: run `kelto import` in a project's folder to open "
                       "this same preview for its `.env`. Nothing is saved until you click "
                       "Import."),
        PageTextStyle::caption));
    connect(import_, &QPushButton::clicked, this, [this] { setup().importFromOnboarding(); });
    connect(add_, &QPushButton::clicked, this, [this] { setup().addSecretFromOnboarding(); });
    addContent(filling_);
    addContent(status_);

    finishBuilding();
    // The field gets the starting focus only when there is a name to ask for: no valid project yet
    // and no secrets at all in the library.
    if (!setup().validOnboardingProject() && model().library().allSummaries().empty())
        kit::startingFocus(name_);
}

kit::ElidedLabel* SecretsPage::failureLabel() const {
    return failure_->label();
}

// isVisibleTo() asks whether the label would show if the page did, so this gives the right answer
// while the page itself is still hidden. It also gives an empty string when the whole naming panel
// is hidden.
QString SecretsPage::failureText() const {
    return failure_->isVisibleTo(this) ? failure_->text() : QString();
}

// Either state alone is enough to block creating, importing and adding; moving on to the next page
// stays possible.
bool SecretsPage::paused() const {
    return setup().awaitingSync() || setup().setupChoicePending();
}

// Existing secrets are checked before the project, for the footer and the status line alike. With
// secrets the step is done and the footer offers Continue, even if no valid project is set. With
// only a project it offers to add a secret, and with neither it offers to create the project.
void SecretsPage::refresh() {
    const bool hasSecrets = setup().onboardingProgress().hasSecrets;
    const auto project = setup().validOnboardingProject();
    const bool paused = this->paused();

    OnboardingFooter::Config config{.showsBack = true, .showsSkipStep = true};
    if (hasSecrets) {
        config.primary = OnboardingFooter::Action{QStringLiteral("Continue"),
                                                  [this] { setup().nextOnboardingPage(); }};
        config.focusesPrimary = true;
    } else if (project) {
        config.primary = OnboardingFooter::Action{QStringLiteral("Add a Secret"),
                                                  [this] { setup().addSecretFromOnboarding(); }};
        config.primaryDisabled = paused;
        config.focusesPrimary = true;
    } else {
        config.primary = OnboardingFooter::Action{QStringLiteral("Create Project"),
                                                  [this] { setup().createOnboardingProject(); }};
        // The name is trimmed for this check only, so a name of three spaces leaves the button
        // disabled while the field keeps what was typed.
        config.primaryDisabled = paused || trimBlanks(setup().onboardingProjectName()).empty();
    }
    footer()->set(std::move(config));

    // Written only when it differs. Setting the text on every refresh would move the cursor to the
    // end while the user types in the middle of the name.
    if (name_->text().toStdString() != setup().onboardingProjectName())
        name_->setText(QString::fromStdString(setup().onboardingProjectName()));

    naming_->setVisible(!project);
    const auto& failure = setup().onboardingProjectFailure();
    failure_->setText(QString::fromStdString(failure.value_or(std::string())));
    // A failure left over from an earlier attempt stays hidden once there is a project.
    failure_->setVisible(failure.has_value() && !project);
    filling_->setVisible(bool(project));
    useShared_->setEnabled(!paused);
    import_->setEnabled(!paused);
    add_->setEnabled(!paused);
    // Without secrets the footer's primary button already adds one, so this button appears only
    // after the footer has changed to Continue.
    add_->setVisible(hasSecrets);
    if (project) {
        // The project's name is data: escaped, never read as markup.
        const QString name = QString::fromStdString(*project);
        // The placeholder is filled in this fixed part alone, before the name is joined to it, so
        // a project name that contains %1 is left as it is.
        const QString rest = QStringLiteral(": import a %1 file you already have, or add them "
                                            "one at a time.");
        projectText_->setText(QStringLiteral("Add secrets to ") + name.toHtmlEscaped() +
                              rest.arg(QStringLiteral("<code>.env</code>")));
        // The spoken text is built separately, with the unescaped name and no markup. A name such
        // as a&b is read as typed, not as its escaped form.
        projectText_->setAccessibleName(QStringLiteral("Add secrets to ") + name +
                                        rest.arg(QStringLiteral(".env")));
    }
    using Kind = StepStatusLine::Kind;
    if (hasSecrets)
        status_->setLine(QStringLiteral("Done"), Kind::done);
    else if (project)
        status_->setLine(QString::fromStdString(*project) + QStringLiteral(" is empty"),
                         Kind::open);
    else
        status_->setLine(QStringLiteral("No secrets yet"), Kind::open);
}

} // namespace orrindel
