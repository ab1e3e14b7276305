/*
 * Runs the New Secret dialog: it collects a name, a typed value or a file, and a note, and hands
 * the finished secret to the editing model. Input handlers change a little state (the kind, the
 * file, the last failure) and then call `refresh`, which derives the visible widgets from that
 * state, the fields and the library. Files from the picker and from a drop meet in `loadFile`. A
 * successful add closes the sheet; a failed one is explained inside it, with the input kept.
 */
#include "app/editor/AddSecretSheet.h"

#include "app/common/GrowToContent.h"
#include "app/common/SheetMarker.h"
#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DangerLabel.h"
#include "app/editor/DetailTexts.h"
#include "app/editor/EditorText.h"
#include "app/editor/ValueFile.h"
#include "app/loading/LibraryModel.h"
#include "app/model/ShownText.h"
#include "app/sheets/SheetsModel.h"
#include "core/store/NameRule.h"
#include "kit/ChoiceGroup.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/Environment.h"
#include "kit/FieldBox.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/StartingFocus.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace orrindel {
namespace {

// Takes the family from the system's fixed font but the size from the surrounding text, so both
// line up.
QFont monospacedBody(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF());
    return font;
}

QString fromView(std::string_view text) {
    // A string view needn't end in a zero byte, so its length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The file drop zone: a rounded outline, tinted while a drag is over the sheet.
class DropZone : public QWidget {
  public:
    explicit DropZone(QWidget* parent = nullptr) : QWidget(parent) { setMinimumHeight(110); }
    void setTargeted(bool targeted) {
        targeted_ = targeted;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        if (targeted_) {
            QColor fill = kit::accentOf(this).fill().resolve(this);
            // At 12 percent opacity the accent colour tints the zone without hiding what is drawn
            // beneath or on it.
            fill.setAlphaF(0.12f);
            kit::RoundedShape::fill(painter, shape, 7, fill);
        }
        kit::RoundedShape::strokeInside(painter, shape, 7, kit::SemanticColor::separator(palette()),
                                        1);
    }

  private:
    bool targeted_ = false;
};

} // namespace

// Widgets are created without a parent and get one when their layout or box takes them in. The
// members that start as null are filled in by the body, so `refresh` must not run before its end.
AddSecretSheet::AddSecretSheet(AppModel& model, std::string project, QWidget* parent)
    : QDialog(parent), model_(model), project_(std::move(project)), filePicker_(systemFilePicker()),
      title_(new kit::ElidedLabel(
          QStringLiteral("New Secret in ") + QString::fromStdString(project_), Qt::ElideRight)),
      name_(new kit::PromptLineEdit), nameProblem_(new DangerLabel), textKind_(nullptr),
      fileKind_(nullptr), valueStack_(new QStackedWidget), text_(nullptr), dropZone_(nullptr),
      dropLabel_(new kit::ElidedLabel(QString())), chooseFile_(nullptr),
      note_(new kit::GrowingTextEdit), failureLabel_(new DangerLabel), cancel_(nullptr),
      addButton_(nullptr),
      typedInput_(new SheetMarker(model.sheets(), SheetMarker::Kind::typedInput, this)) {
    setWindowTitle(QStringLiteral("New Secret"));
    // The whole sheet takes drops, not just the zone, so a file can be dropped while the text
    // field is showing.
    setAcceptDrops(true);
    setFixedWidth(480);

    kit::setTextStyle(title_, kit::TextStyle::body, QFont::Bold);

    name_->setPrompt(QStringLiteral("NAME"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setFont(monospacedBody(font()));
    connect(name_, &QLineEdit::textChanged, this, &AddSecretSheet::nameEdited);

    auto* kindRow = new QWidget;
    auto* kindLayout = new QHBoxLayout(kindRow);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(0);
    auto* textKind = new QPushButton(QStringLiteral("Text"));
    auto* fileKind = new QPushButton(QStringLiteral("File"));
    for (QPushButton* segment : {textKind, fileKind}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press the focused one instead of Add.
        segment->setAutoDefault(false);
        kit::CorvoButtonStyle::apply(segment, kit::CorvoButtonStyle::Role::segment);
        kindLayout->addWidget(segment);
    }
    kit::makeChoiceGroup({textKind, fileKind}, this);
    kindLayout->addStretch(1);
    textKind_ = textKind;
    fileKind_ = fileKind;
    // Checked before the signals are connected: the toggle would otherwise reach `refresh` through
    // `setKind` while the value field and the Add button are still null.
    textKind_->setChecked(true);
    // Toggled, not clicked: a screen reader's toggle action checks the button without a click.
    connect(textKind_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            setKind(SecretKind::text);
    });
    connect(fileKind_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            setKind(SecretKind::file);
    });

    text_ = new ConcealedTextEdit([this](const QString& text) {
        model_.editingArea().concealedClipboard().copyConcealed(text,
                                                                ConcealedClipboard::clearDelay);
        model_.announcer().announce("Copied");
    });
    text_->setAccessibleName(QStringLiteral("Value"));
    text_->setFont(monospacedBody(font()));
    text_->setFixedHeight(110);
    // The text field must be page 0 and the drop zone page 1, because `refresh` picks the page by
    // these numbers.
    valueStack_->addWidget(kit::editorFieldBox(text_));
    connect(text_, &QPlainTextEdit::textChanged, this, &AddSecretSheet::refresh);

    auto* zone = new DropZone;
    dropZone_ = zone;
    auto* zoneLayout = new QVBoxLayout(zone);
    zoneLayout->setContentsMargins(8, 12, 8, 12);
    zoneLayout->setSpacing(8);
    zoneLayout->addWidget(
        new kit::SymbolView(
            QStringLiteral("doc.badge.plus"), 22,
            [](const QWidget* w) { return kit::SemanticColor::secondary(w->palette()); }),
        0, Qt::AlignHCenter);
    // A file's name too long for the line is shortened in its middle, whole in the tooltip and
    // the accessible name.
    dropLabel_->setAlignment(Qt::AlignCenter);
    zoneLayout->addWidget(dropLabel_);
    chooseFile_ = kit::CorvoButtonStyle::make(QStringLiteral("Choose File"),
                                              kit::CorvoButtonStyle::Role::secondary);
    chooseFile_->setAutoDefault(false);
    zoneLayout->addWidget(chooseFile_, 0, Qt::AlignHCenter);
    valueStack_->addWidget(zone);
    connect(chooseFile_, &QPushButton::clicked, this, [this] {
        // The picker may answer after the sheet is gone. The callback therefore keeps its own copy
        // of `alive_`, which the destructor sets to false, and tests it before it uses `this`.
        filePicker_(this, [this, alive = alive_](std::optional<std::filesystem::path> file) {
            if (*alive && file)
                loadFile(QUrl::fromLocalFile(QString::fromStdString(file->string())));
        });
    });

    note_->setLineRange(3, 8);
    note_->setPlaceholderText(QStringLiteral("Optional"));
    note_->setAccessibleName(QStringLiteral("Note"));
    // Tab moves on to the next control instead of putting a tab character into the note.
    note_->setTabChangesFocus(true);
    // Boxed before it is followed: the box sets the note's margins, a change of its text.
    auto* noteBox = new kit::FieldBox(note_, kit::FieldBox::fieldInsets());
    connect(note_, &QPlainTextEdit::textChanged, this, &AddSecretSheet::refresh);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->addRow(QStringLiteral("Name"), name_);
    // The name's problem sits under the field, with no label of its own.
    form->setWidget(form->rowCount(), QFormLayout::FieldRole, nameProblem_);
    form->addRow(QStringLiteral("Kind"), kindRow);
    form->addRow(QStringLiteral("Value"), valueStack_);
    form->addRow(QStringLiteral("Note"), noteBox);

    cancel_ = kit::CorvoButtonStyle::make(QStringLiteral("Cancel"),
                                          kit::CorvoButtonStyle::Role::secondary);
    cancel_->setAutoDefault(false);
    addButton_ =
        kit::CorvoButtonStyle::make(QStringLiteral("Add"), kit::CorvoButtonStyle::Role::primary);
    addButton_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(addButton_, &QPushButton::clicked, this, &AddSecretSheet::add);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(addButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title_);
    layout->addLayout(form);
    layout->addWidget(failureLabel_);
    layout->addLayout(buttons);

    // A secret that appears or goes while the sheet is open can make the typed name taken or free
    // again.
    connect(&model_.library(), &LibraryModel::allSummariesChanged, this, [this] { refresh(); });
    kit::startingFocus(name_);
    // Sets the starting state: with nothing entered, Add is disabled and the typed-input marker is
    // absent.
    refresh();
}

AddSecretSheet::~AddSecretSheet() {
    *alive_ = false;
}

bool AddSecretSheet::hasInput() const {
    if (added_)
        return false;
    // Input of either kind counts, also the one not showing: text typed before switching to File
    // is still there and would be lost on closing.
    return !name_->text().isEmpty() || !editorText(text_).isEmpty() ||
           !editorText(note_).isEmpty() || file_.has_value();
}

std::optional<QString> AddSecretSheet::nameProblem() const {
    // Once added, the secret is itself in the library, and its own name would be reported as
    // taken.
    if (added_)
        return std::nullopt;
    const std::string name = name_->text().toStdString();
    // An empty name shows no problem, so a fresh sheet doesn't open with a complaint; `canAdd`
    // turns it down on its own.
    if (name.empty())
        return std::nullopt;
    if (!NameRule::isValidVariableName(name))
        return fromView(NameRule::variableNameHint);
    // The same name in another project is no clash.
    for (const auto& summary : model_.library().allSummaries())
        if (summary.project == project_ && summary.name == name)
            return QString::fromStdString(name + " already exists in " + project_ + ".");
    return std::nullopt;
}

bool AddSecretSheet::canAdd() const {
    if (added_ || name_->text().isEmpty() || nameProblem())
        return false;
    // Only the chosen kind counts here, unlike in `hasInput`: a loaded file doesn't enable Add
    // while Text is selected.
    return kind_ == SecretKind::text ? !editorText(text_).isEmpty() : file_.has_value();
}

void AddSecretSheet::nameEdited(const QString& text) {
    const QString upper = text.toUpper();
    if (upper != text) {
        // Upper-casing may lengthen the text before the cursor ("ß" becomes "SS").
        const int cursor = static_cast<int>(text.left(name_->cursorPosition()).toUpper().size());
        // Setting the text emits the change signal again, but the nested call finds it already
        // upper-case and only refreshes. The cursor would end up behind the last character, so it
        // is put back: with "aßb" and the cursor at 2, the text becomes "ASSB" and the cursor 3.
        name_->setText(upper);
        name_->setCursorPosition(cursor);
    }
    refresh();
}

void AddSecretSheet::setKind(SecretKind kind) {
    // The other kind's input is kept, so switching back and forth loses nothing.
    kind_ = kind;
    refresh();
}

void AddSecretSheet::loadFile(const QUrl& url) {
    if (!url.isLocalFile())
        return;
    ValueFile read = ValueFile::read(url.toLocalFile().toStdString());
    // A file that is too large or unreadable leaves the kind, the name and any earlier file as
    // they were; only the failure line changes.
    switch (read.outcome) {
    case ValueFile::Outcome::tooLarge:
        failure_ = QStringLiteral("File too large. ") + DetailTexts::filesUpTo();
        break;
    case ValueFile::Outcome::failed:
        failure_ = QStringLiteral("Couldn't read %1: %2")
                       .arg(shownQText(read.filename), QString::fromStdString(read.failure));
        break;
    case ValueFile::Outcome::loaded:
        failure_.reset();
        kind_ = SecretKind::file;
        // A name the user typed is never replaced by the suggestion. The field is filled before
        // the next statement moves the filename away; the refresh this sets off still sees the
        // earlier file, and the one after the switch shows the new one.
        if (name_->text().isEmpty())
            name_->setText(QString::fromStdString(NameRule::suggestedVariableName(read.filename)));
        file_ = File{std::move(read.data), std::move(read.filename)};
        break;
    }
    refresh();
}

void AddSecretSheet::add() {
    // Asks again instead of relying on the button's state, since the check reads the fields and
    // the library as they are now.
    if (!canAdd())
        return;
    const std::string name = name_->text().toStdString();
    const std::string note = editorText(note_).toStdString();
    Secret secret{project_, name, {}, {}};
    if (!note.empty())
        secret.metadata.note = note;
    if (kind_ == SecretKind::file && file_) {
        // Copied rather than moved, so that a failed add leaves the file in the sheet for another
        // try.
        secret.value = file_->data;
        secret.metadata.kind = SecretKind::file;
        secret.metadata.filename = file_->filename;
        secret.metadata.byteCount = static_cast<std::int64_t>(file_->data.size());
    } else {
        // Typed text is stored as its UTF-8 bytes, so "é" takes two.
        const QByteArray utf8 = editorText(text_).toUtf8();
        secret.value = Bytes(utf8.begin(), utf8.end());
        secret.metadata.kind = SecretKind::text;
    }
    const OperationOutcome outcome = model_.editingArea().addSecret(std::move(secret));
    if (outcome.done) {
        // Set first, because it makes `hasInput`, `nameProblem` and `canAdd` treat the sheet as
        // finished in any refresh that still follows.
        added_ = true;
        typedInput_->setPresent(false);
        accept();
        return;
    }
    // The sheet shows the alert this call raised; one that was already up stays.
    if (outcome.alert) {
        failure_ = QString::fromStdString(outcome.alert->message);
        model_.dismissAlert(outcome.alert);
    } else {
        // An outcome without an alert still needs a visible reason why the sheet stays open.
        failure_ = QString::fromStdString(name + " couldn't be added.");
    }
    refresh();
}

void AddSecretSheet::refresh() {
    const auto problem = nameProblem();
    nameProblem_->show(problem.value_or(QString()));
    // A check that changes a button's state comes back through `toggled` and `setKind` as a nested
    // refresh. It stops there: `kind_` already has that value, and setting a state the button has
    // emits nothing.
    textKind_->setChecked(kind_ == SecretKind::text);
    fileKind_->setChecked(kind_ == SecretKind::file);
    valueStack_->setCurrentIndex(kind_ == SecretKind::text ? 0 : 1);
    dropLabel_->setFullText(file_ ? shownQText(file_->filename)
                                  : QStringLiteral("Drop a file here"));
    failureLabel_->show(failure_.value_or(QString()));
    addButton_->setEnabled(canAdd());
    // The marker follows the input in both directions, so emptying the fields by hand removes it
    // again.
    typedInput_->setPresent(hasInput());
    // The name's problem and the failure come and go as lines of their own.
    growToContent(this);
}

void AddSecretSheet::setDropTargeted(bool targeted) {
    dropTargeted_ = targeted;
    // The cast holds because the constructor stores a `DropZone` in this member.
    static_cast<DropZone*>(dropZone_)->setTargeted(targeted);
}

void AddSecretSheet::dragEnterEvent(QDragEnterEvent* event) {
    // Without accepting the enter event Qt delivers no drop, so a drag that carries no URLs is
    // turned away here.
    if (!event->mimeData()->hasUrls())
        return;
    setDropTargeted(true);
    event->acceptProposedAction();
}

void AddSecretSheet::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

bool AddSecretSheet::acceptDrop(const QMimeData* data) {
    // Qt sends no leave event after a drop, so the tint has to be taken off here as well.
    setDropTargeted(false);
    if (!data || data->urls().isEmpty())
        return false;
    // Only the first of several dropped files is used. The drop counts as accepted even if that
    // file can't be loaded; the sheet then shows why.
    loadFile(data->urls().first());
    return true;
}

void AddSecretSheet::dropEvent(QDropEvent* event) {
    if (acceptDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

QDialog* makeAddSecretSheet(AppModel& model, QWidget* window) {
    // The project is read once, at this moment; the sheet keeps it even if the model's choice
    // changes later. As the parent, the window deletes the sheet at the latest when it goes
    // itself.
    return new AddSecretSheet(model, model.sheets().addSecretProject(), window);
}

} // namespace orrindel
