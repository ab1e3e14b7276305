/*
 * Shows one pending export as a modal sheet: where the file goes, which keys it will hold or leave
 * out, what git would do with it, and the buttons that approve or cancel. The constructor builds
 * the sections once and connects the model's change signals to refresh, which fills, shows and
 * hides them from the pending session. Between refreshes the sheet remembers the last checking and
 * approving flags, so it can tell when either has just ended and give the focus back to the main
 * button. Each refresh ends by fitting the height to the screen.
 */
#include "app/transfer/views/ExportSheet.h"

#include "app/common/BusyIndicator.h"
#include "app/common/GrowToContent.h"
#include "app/common/OnScreen.h"
#include "app/common/SheetTitle.h"
#include "app/common/StatusLabel.h"
#include "app/model/DisplayPath.h"
#include "app/model/ShownText.h"
#include "app/transfer/ExportModel.h"
#include "app/transfer/ExportTexts.h"
#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/GitignoreRuleButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/ElidedText.h"
#include "kit/FieldBox.h"
#include "kit/HoverTip.h"
#include "kit/SelectableText.h"
#include "kit/StartingFocus.h"
#include "kit/StatusColor.h"
#include "kit/Symbol.h"
#include "kit/TextTone.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orrindel {

namespace {

using kit::CorvoButtonStyle;

const QString kWarningSymbol = QStringLiteral("exclamationmark.triangle.fill");
// Where the screen leaves no more room, the command shows this many lines and scrolls.
constexpr int kLeastCommandLines = 3;
// The width is fixed, so longer text wraps and makes the sheet taller, never wider.
constexpr int kWidth = 560;
// Between the sheet's edge and its content, on every side.
constexpr int kInset = 20;

// The system's fixed font comes with a size of its own, so it is given the size of the text it
// stands in for.
QFont monospaced(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    return font;
}

QLabel* wrapping(kit::TextStyle style = kit::TextStyle::body) {
    auto* label = new QLabel;
    label->setWordWrap(true);
    // Plain text shows characters such as < as they are, where QLabel would otherwise guess
    // whether a text is markup.
    label->setTextFormat(Qt::PlainText);
    kit::setTextStyle(label, style);
    return label;
}

QLabel* secondary(kit::TextStyle style = kit::TextStyle::body) {
    QLabel* label = wrapping(style);
    kit::setTone(label, kit::Tone::secondary);
    return label;
}

// Lines that hold names, a path or a rule, wrapped; a name too long for a line is shortened,
// whole in the tooltip and the accessible name.
kit::ElidedLabel* wrappingNames(kit::TextStyle style = kit::TextStyle::body) {
    auto* label = new kit::ElidedLabel(QString());
    label->wrapAtSpaces();
    kit::setTextStyle(label, style);
    return label;
}

kit::ElidedLabel* secondaryNames(kit::TextStyle style = kit::TextStyle::body) {
    kit::ElidedLabel* label = wrappingNames(style);
    kit::setTone(label, kit::Tone::secondary);
    return label;
}

QWidget* iconRow(QLabel* icon, QLayout* content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Aligned to the top, the icon stays beside the first line when the content wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(content, 1);
    return row;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

// notIgnored_ and tracked_ start as null because they are containers put together in the body.
// Both must exist before refresh runs at the end, since it shows and hides them.
ExportSheet::ExportSheet(ExportModel& model, QWidget* parent)
    : QDialog(parent), model_(model), path_(new kit::ElidedLabel(QString())),
      advice_(secondary(kit::TextStyle::caption)), count_(new QLabel), keys_(new ExportKeyCard),
      leftOut_(secondaryNames(kit::TextStyle::subheadline)), existing_(wrappingNames()),
      notIgnored_(nullptr), notIgnoredText_(new StatusLabel(QString(), kWarningSymbol)),
      addRule_(new GitignoreRuleButton), tracked_(nullptr), trackedIcon_(new QLabel),
      trackedText_(wrapping()), untrack_(new kit::SelectableText), unknown_(secondary()),
      checking_(new QWidget), busy_(new BusyIndicator), checkingText_(secondary()),
      notice_(secondaryNames()), problem_(wrappingNames()),
      cancel_(CorvoButtonStyle::make(QStringLiteral("Cancel"), CorvoButtonStyle::Role::secondary)),
      primary_(CorvoButtonStyle::make(QStringLiteral("Export"), CorvoButtonStyle::Role::primary)) {
    setWindowTitle(QStringLiteral("Export project to .env"));
    setModal(true);
    setFixedWidth(kWidth);

    auto* title = new SheetTitle(QStringLiteral("Export project to .env"));
    kit::setTone(path_, kit::Tone::secondary);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(title);
    header->addWidget(path_);

    // Rich text lets the command stand in a monospaced font within the sentence; refresh therefore
    // escapes what it puts there.
    advice_->setTextFormat(Qt::RichText);
    kit::setTextStyle(count_, kit::TextStyle::body, QFont::Bold);
    auto* keys = new QVBoxLayout;
    keys->setSpacing(8);
    keys->addWidget(count_);
    keys->addWidget(keys_);

    // Git: the warning when git would commit the file, with the rule that stops it.
    notIgnored_ = new QWidget;
    auto* notIgnored = new QVBoxLayout(notIgnored_);
    notIgnored->setContentsMargins(0, 0, 0, 0);
    notIgnored->setSpacing(8);
    notIgnored->addWidget(notIgnoredText_);
    auto* ruleRow = new QHBoxLayout;
    ruleRow->addWidget(addRule_);
    ruleRow->addStretch(1);
    notIgnored->addLayout(ruleRow);
    // In a dialog an auto-default button takes Return while it has the focus. With that turned off
    // here and on Cancel, Return stays with the main button.
    addRule_->setAutoDefault(false);
    addRule_->setFont(monospaced(addRule_->font()));
    // As wide as the sheet's content at the most: a longer rule is shortened.
    addRule_->setMaximumWidth(kWidth - 2 * kInset);
    // ... and when git already tracks it: the command that stops tracking, ready to copy.
    auto* tracked = new QVBoxLayout;
    tracked->setSpacing(4);
    trackedText_->setText(QStringLiteral(
        "git already tracks this file. Adding it to .gitignore won't stop that: run"));
    untrack_->setFont(monospaced(font()));
    untrack_->setAccessibleName(QStringLiteral("Command that stops git tracking the file"));
    tracked->addWidget(trackedText_);
    tracked->addWidget(kit::editorFieldBox(untrack_));
    tracked_ = iconRow(trackedIcon_, tracked);
    unknown_->setText(QStringLiteral("Couldn't check git for this folder."));
    auto* checking = new QHBoxLayout(checking_);
    checking->setContentsMargins(0, 0, 0, 0);
    checking->setSpacing(6);
    checking->addWidget(busy_, 0, Qt::AlignVCenter);
    checking->addWidget(checkingText_, 1);
    checkingText_->setText(QStringLiteral("Checking git…"));

    cancel_->setAutoDefault(false);
    primary_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(primary_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(advice_);
    layout->addLayout(keys);
    // The casts give the list a single element type. Its order is the order on the sheet, and a
    // hidden section takes no room in the layout.
    for (QWidget* section : {static_cast<QWidget*>(leftOut_), static_cast<QWidget*>(existing_),
                             notIgnored_, tracked_, static_cast<QWidget*>(unknown_), checking_,
                             static_cast<QWidget*>(notice_), static_cast<QWidget*>(problem_)})
        layout->addWidget(section);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, [this] {
        QPointer<ExportModel> model = &model_;
        // Approval starts from the event loop, once the button is done with its click. The model
        // is the timer's context, so the call is dropped if the model goes first.
        QTimer::singleShot(0, &model_, [model] {
            if (model)
                model->approveExport();
        });
    });
    connect(addRule_, &QPushButton::clicked, this, [this] { model_.addGitignoreRule(); });
    connect(&model_, &ExportModel::pendingExportChanged, this, &ExportSheet::refresh);
    connect(&model_, &ExportModel::exportApprovingChanged, this, &ExportSheet::refresh);
    kit::startingFocus(primary_);
    // Fills the sections before the sheet is first shown. It isn't visible yet, so the focus steps
    // in refresh do nothing on this call.
    refresh();
}

// Brings every section in line with the current session, whichever of the two signals called it.
void ExportSheet::refresh() {
    const auto& open = model_.pendingExport();
    // The export can end while the sheet still exists; the sheet then keeps its last contents.
    if (!open)
        return;
    const ExportSession& session = *open;
    const QString path = text(displayPathInHome(session.file(), model_.home()));
    path_->setFullText(path);

    // A project name too long for a line of the advice is shortened there, whole in the tooltip
    // and for a screen reader.
    QFont mono = advice_->font();
    // The same family as the span below, so the name is measured as it will be drawn.
    mono.setFamilies({QStringLiteral("monospace")});
    const QMargins margins = layout()->contentsMargins();
    const QString project = text(session.project);
    // The limit is one full line of the advice: 560 less the two margins of 20 gives 520.
    const QString shown = kit::shortenLongWords(project, QFontMetrics(mono),
                                                width() - margins.left() - margins.right());
    auto command = [](const QString& project) {
        return QStringLiteral("kelto ") + project + QStringLiteral(" npm run dev");
    };
    const QString before = QStringLiteral("You may not need this file. ");
    const QString after =
        QStringLiteral(" gives the command these keys without writing them to disk, and "
                       "package.json scripts can call kelto directly. Keys in shared aren't "
                       "included; they still reach commands run with kelto.");
    // The whole command is escaped, so a project named a<b shows those characters instead of
    // opening a tag.
    advice_->setText(before + QStringLiteral("<span style=\"font-family:monospace\">") +
                     command(shown).toHtmlEscaped() + QStringLiteral("</span>") + after);
    const QString whole = before + command(project) + after;
    // A name that wasn't shortened needs no tooltip, hence the empty text. The accessible name is
    // set in both cases, because the label's own text contains markup.
    kit::HoverTip::set(advice_, shown == project ? QString() : whole);
    advice_->setAccessibleName(whole);

    count_->setText(text(ExportTexts::keyCount(session.plan)));
    // The card gets the names in their shown form, so that is also the form it compares to find
    // out whether the list changed.
    std::vector<std::string> names;
    for (const auto& key : session.plan.keys)
        names.push_back(shownText(key.name));
    keys_->setNames(names);
    // Without keys the card goes and the count line stands alone.
    keys_->setVisible(!names.empty());

    QStringList leftOut;
    for (const auto& omission : session.plan.omissions)
        leftOut << text(shownText(omission.name) + ExportTexts::omissionReason(omission.reason));
    // The heading is set even when nothing was left out, so visibility has to follow the list and
    // not the text.
    leftOut_->setVisible(!leftOut.isEmpty());
    leftOut_->setFullText(QStringLiteral("Left out:\n") + leftOut.join(QLatin1Char('\n')));

    const QString name = shownQText(session.destination.name);
    existing_->setVisible(session.destination.existing.has_value());
    existing_->setFullText(
        QStringLiteral("A ") + name +
        QStringLiteral(" is already here. Replace moves it to the Trash first."));

    showGit(session);

    notice_->setVisible(session.notice.has_value());
    notice_->setFullText(text(session.notice.value_or("")));
    problem_->setVisible(session.problem.has_value());
    problem_->setFullText(text(session.problem.value_or("")));
    // Resolved again on each refresh, so the colour matches the sheet's palette at that moment.
    QPalette danger = problem_->palette();
    danger.setColor(QPalette::WindowText, kit::StatusColor::dangerText().resolve(palette()));
    problem_->setPalette(danger);

    // Decided by the same condition as the line about the existing file, so button and text agree.
    primary_->setText(session.destination.existing ? QStringLiteral("Replace")
                                                   : QStringLiteral("Export"));
    // Off during a git check, even when an earlier answer is still shown, and off while an
    // approval runs, so a second click can't start another.
    primary_->setEnabled(!model_.exportApproving() && !session.gitChecking);
    // Return approves as soon as git has answered.
    if (lastChecking_ != session.gitChecking) {
        lastChecking_ = session.gitChecking;
        // Only the end of a check moves the focus, not each refresh, which would pull it away from
        // a user who has tabbed elsewhere.
        if (!session.gitChecking && isVisible())
            primary_->setFocus(Qt::OtherFocusReason);
    }
    // Approving turns the button off, which passes the focus on; a refused or cancelled password
    // gives it back to the button the user pressed.
    if (lastApproving_ != model_.exportApproving()) {
        lastApproving_ = model_.exportApproving();
        // A git check may still hold the button off, and a disabled button can't take the focus;
        // the step above then provides it when that check ends.
        if (!lastApproving_ && isVisible() && primary_->isEnabled())
            primary_->setFocus(Qt::OtherFocusReason);
    }
    // Comes last, because the sections set above decide how tall the content is.
    fitToScreen();
}

void ExportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Framed now, it knows how much of the screen the frame takes.
    whenOnScreen(this, [sheet = QPointer<ExportSheet>(this)] {
        if (sheet)
            sheet->fitToScreen();
    });
}

// Only the command field gives way when the sheet is too tall. It is measured first without a
// limit, then at its fewest lines, and ends with as many whole lines as fit.
void ExportSheet::fitToScreen() {
    if (!isWindow())
        return;
    // Lifts the limit left by an earlier call, which would hide how tall the command wants to be.
    untrack_->setMaximumHeight(QWIDGETSIZE_MAX);
    const int room = roomOnScreen(this);
    if (untrack_->isVisibleTo(this) && contentHeight(this) > room) {
        // What the rest takes beside the fewest lines, and the whole lines the room left holds.
        untrack_->setMaximumHeight(untrack_->heightOfLines(kLeastCommandLines));
        // Measured again with the field at three lines. With room for 700 and 640 taken, 60 are
        // left; at a line spacing of 18 that is 60 / 18 = 3 more lines, 6 in all. When even three
        // lines don't fit, max keeps the count at three.
        const int left = std::max(0, room - contentHeight(this));
        untrack_->setMaximumHeight(untrack_->heightOfLines(
            kLeastCommandLines + left / untrack_->fontMetrics().lineSpacing()));
    }
    fitToContent(this);
}

// Shows at most one of the two git warnings, since both depend on the same status; the checking
// row can stand beside either.
void ExportSheet::showGit(const ExportSession& session) {
    // During a first check the status is still unknown and nothing is claimed. During a repeated
    // check the earlier answer stays up: notIgnored with gitChecking set counts as answered, so
    // the warning doesn't flicker.
    const bool answered = !(session.gitChecking && session.git == GitStatus::unknown);
    const QString name = shownQText(session.destination.name);

    const bool notIgnored = answered && session.git == GitStatus::notIgnored;
    notIgnored_->setVisible(notIgnored);
    notIgnoredText_->setText(QStringLiteral("This ") + name +
                             QStringLiteral(" isn't in .gitignore, so git would commit it."));
    // The warning can appear without a rule to offer; the button is then hidden, and the empty
    // rule it gets below isn't seen.
    addRule_->setVisible(session.gitignoreRule.has_value());
    addRule_->setRule(text(ExportTexts::shownRule(session.gitignoreRule.value_or(""))));
    // The rule can't be added while a check is still running.
    addRule_->setEnabled(!session.gitChecking);

    const bool tracked = answered && session.git == GitStatus::tracked;
    tracked_->setVisible(tracked);
    if (tracked)
        // Shown as it is, to be copied and run: its quoting already shows every character.
        untrack_->setText(QString::fromStdString(model_.gitRmCachedHint(session)));
    // Drawn for the current palette and pixel ratio, so the icon is made again on each refresh.
    trackedIcon_->setPixmap(kit::symbolPixmap(
        kWarningSymbol, 14, kit::StatusColor::warning().resolve(palette()), devicePixelRatioF()));

    // Unknown is also the status before the first answer, so it is reported as a failed check only
    // once checking has ended.
    unknown_->setVisible(answered && !session.gitChecking && session.git == GitStatus::unknown);
    checking_->setVisible(session.gitChecking);
}

// Collects what the sheet currently says, one entry per line: labels first, then the command, then
// the buttons, which is not the order on screen. isVisibleTo answers as if the sheet itself were
// shown, so this also works before it is.
QString ExportSheet::visibleText() const {
    QStringList lines;
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->isVisibleTo(this) || label->text().isEmpty())
            continue;
        // A shortened label counts with its full text, not the part that fits.
        if (auto* elided = qobject_cast<kit::ElidedLabel*>(label))
            lines << elided->fullText();
        else
            lines << label->text();
    }
    if (untrack_->isVisibleTo(this))
        lines << untrack_->text();
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->isVisibleTo(this))
            lines << button->text();
    return lines.join(QLatin1Char('\n'));
}

} // namespace orrindel
