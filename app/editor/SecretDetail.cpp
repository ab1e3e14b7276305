/*
 * Lays out the pane that shows one secret and lets it be changed, and joins its widgets to the
 * draft and the model. The constructor creates the widgets for viewing and editing once, group by
 * group, then connects the model and does the first redraw; the redraw comes last because it
 * reaches into parts the builders have to make first. Input goes from a widget into draft_ or a
 * text member and then to refresh(), which draws from that state. Model signals come in through
 * connectModel() and lead to a redraw, or to edits being discarded or masked.
 */
#include "app/editor/SecretDetail.h"

#include "app/editing/EditingModel.h"
#include "app/editor/SecretDetailParts.h"
#include "app/model/ShownText.h"

#include "app/common/SchedulerDelay.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/editor/DangerLabel.h"
#include "app/editor/DetailTexts.h"
#include "app/editor/EditorText.h"
#include "app/editor/FilePicker.h"
#include "app/editor/FlowLayout.h"
#include "app/editor/FormGroup.h"
#include "app/editor/ProjectPicker.h"
#include "app/editor/TagField.h"
#include "app/loading/LibraryModel.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/selection/SelectionModel.h"
#include "app/sheets/SheetsModel.h"
#include "core/store/NameRule.h"
#include "kit/CheckBox.h"
#include "kit/Chip.h"
#include "kit/CopyButton.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedLabel.h"
#include "kit/FieldBox.h"
#include "kit/GrowingTextEdit.h"
#include "kit/HoverFollowsPointer.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"
#include "kit/SymbolView.h"
#include "kit/TextTone.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrindel {

using secretdetail::SymbolButton;

namespace {

// Shared by the read-only row, the editing row and the switch's accessible name, so the wording
// stays the same in both modes.
const char* const kHideLabel = "Hide in agent output";
const char* const kHideExplanation =
    "Turn off for plain settings like NODE_ENV so logs stay readable. Values under 6 characters "
    "stay visible unless you turn this on.";

// Takes the family from the system's fixed-width font and only the size from base. The defaults of
// -1 mean "keep": base's size, fractions included, and the system font's own weight. With a
// 13-point pane font, the value is set at 13 points and the name, which asks for 4 more, at 17 in
// DemiBold.
QFont monospaced(const QFont& base, int pointSize = -1, int weight = -1) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize > 0 ? pointSize : base.pointSizeF());
    if (weight >= 0)
        font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The kind symbol on its rounded tile.
class KindTile : public QWidget {
  public:
    // The symbol of 30 centred in a fixed tile of 56 leaves 13 on each side. Its colour is passed
    // as a function of the widget, not as a fixed colour, so it can be worked out from the palette
    // the widget has when asked.
    explicit KindTile(const QString& symbol, QWidget* parent = nullptr) : QWidget(parent) {
        setFixedSize(56, 56);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new kit::SymbolView(symbol, 30, [](const QWidget* w) {
            return kit::SemanticColor::secondary(w->palette());
        });
        layout->addWidget(view, 0, Qt::AlignCenter);
        setAccessibleName(QString());
    }

  protected:
    // Qt paints a parent before its children, so this fill lies under the symbol. The colour is
    // read from the palette at each paint and not stored, so a changed palette shows with the next
    // paint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::RoundedShape::fill(painter, QRectF(rect()), 10,
                                kit::SemanticColor::quaternaryFill(palette()));
    }
};

// The label has no parent yet; it gets one, and with it an owner, when the caller's layout is
// installed on a widget. Several callers pass an empty string and keep the pointer, to set the
// text later.
QLabel* secondaryCaption(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    kit::setTextStyle(label, kit::TextStyle::caption);
    kit::setTone(label, kit::Tone::secondary);
    return label;
}

QWidget* twoLineLabel(const QString& title, const QString& detail) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title));
    layout->addWidget(secondaryCaption(detail));
    return box;
}

// A row whose label takes the spare width (it may wrap) and whose content sits at the end.
QWidget* wideLabelRow(QWidget* label, QWidget* content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Installing the layout on row makes both widgets its children, so the caller hands over their
    // ownership. Stretch 1 against 0 gives the label the spare width while the content keeps its
    // natural one.
    layout->addWidget(label, 1);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// draft_ is built from the member summary_, because the parameter has been moved from by then.
// This relies on the class declaring summary_ before draft_: members are initialised in the order
// of declaration, not in the order of this list.
SecretDetail::SecretDetail(AppModel& model, SecretSummary summary, QWidget* parent)
    : QWidget(parent), model_(model), summary_(std::move(summary)),
      draft_(SecretDraft::from(summary_)), saveAction_(new QAction(QStringLiteral("Save"), this)),
      revealAction_(new QAction(QStringLiteral("Reveal"), this)),
      editAction_(new QAction(QStringLiteral("Edit Secret"), this)) {
    setAcceptDrops(true);
    saveAction_->setShortcut(QKeySequence::Save);
    editAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // An action's shortcut works only once the action belongs to a widget, hence addAction. The
    // window context lets it fire wherever the focus is in the window, not just inside the pane.
    for (QAction* action : {saveAction_, editAction_, revealAction_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // This and the next two handlers ask again at the moment of the trigger whether the command
    // applies, so a trigger that comes when it doesn't has no effect.
    connect(saveAction_, &QAction::triggered, this, [this] {
        if (publishesSave())
            finishEditing();
    });
    connect(editAction_, &QAction::triggered, this, [this] {
        if (publishesEdit())
            beginEditing();
    });
    connect(revealAction_, &QAction::triggered, this, [this] {
        if (publishesReveal())
            toggleReveal();
    });
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, [this] {
        if (isEditing_)
            cancelEditing();
    });
    addAction(escape);

    // Only the default: setFilePicker() can put another in its place. The Replace File handler
    // reads the member at each click, so a picker set after construction is used too.
    filePicker_ = systemFilePicker();

    auto* scroll = new QScrollArea;
    // The content is resized with the viewport, and the horizontal bar is off, so anything wider
    // than the pane would be cut off with no way to scroll to it. Long texts in the form therefore
    // have to wrap or be shortened.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own: moving the focus through the pane scrolls it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(20, 8, 20, 20);
    form->setSpacing(16);
    form->addWidget(buildHeader());
    form->addWidget(buildValueGroup());
    form->addWidget(buildTagsGroup());
    form->addWidget(buildNoteGroup());
    form->addWidget(buildDeleteRow());
    // Takes up the spare height, so that in a tall window the groups stay together at the top
    // instead of being spread out.
    form->addStretch(1);
    scroll->setWidget(content);
    // These two calls have to follow setWidget(), which turns on the content's automatic
    // background fill. Made earlier, the content's setting would be undone and it would cover the
    // pane's background.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar goes into the outer layout, before the scroll area, so the buttons stay in place
    // while the form scrolls under them.
    buildToolbar(layout);
    layout->addWidget(scroll, 1);

    connectModel();
    refresh();
}

// The flag is changed through the shared pointer, so a callback holding its own copy of the
// pointer, like the file picker's, reads false and returns before it touches the pane. Resetting
// the pointer instead would leave that copy reading true.
SecretDetail::~SecretDetail() {
    *alive_ = false;
}

void SecretDetail::buildToolbar(QBoxLayout* into) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    bar->setSpacing(8);
    bar->addStretch(1);
    edit_ =
        kit::CorvoButtonStyle::make(QStringLiteral("Edit"), kit::CorvoButtonStyle::Role::secondary);
    cancel_ = kit::CorvoButtonStyle::make(QStringLiteral("Cancel"),
                                          kit::CorvoButtonStyle::Role::secondary);
    done_ =
        kit::CorvoButtonStyle::make(QStringLiteral("Done"), kit::CorvoButtonStyle::Role::primary);
    for (QPushButton* button : {edit_, cancel_, done_}) {
        // In a dialog, Qt lets Enter press an auto-default button. Turning this off keeps Enter
        // from starting, cancelling or finishing an edit by itself.
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    connect(edit_, &QPushButton::clicked, this, &SecretDetail::beginEditing);
    connect(cancel_, &QPushButton::clicked, this, &SecretDetail::cancelEditing);
    connect(done_, &QPushButton::clicked, this, &SecretDetail::finishEditing);
    into->addLayout(bar);
}

QWidget* SecretDetail::buildHeader() {
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    const bool file = summary_.metadata.kind == SecretKind::file;
    layout->addWidget(new KindTile(file ? QStringLiteral("doc") : QStringLiteral("key")), 0,
                      Qt::AlignHCenter);

    const QFont nameFont = monospaced(font(), font().pointSize() + 4, QFont::DemiBold);
    // A name has no length limit: a long one is shortened to the pane's width.
    nameLabel_ = new kit::ElidedLabel(shownQText(summary_.name), Qt::ElideRight);
    nameLabel_->setFont(nameFont);
    nameLabel_->setAlignment(Qt::AlignCenter);
    nameLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(nameLabel_);

    // The field gets its first text before textChanged is connected, so building the header
    // doesn't run the handler and its refresh() while later parts are still null.
    nameField_ = new QLineEdit(nameFieldText());
    nameField_->setAccessibleName(QStringLiteral("Name"));
    nameField_->setFont(nameFont);
    nameField_->setAlignment(Qt::AlignCenter);
    nameBox_ = kit::fieldBox(nameField_);
    layout->addWidget(nameBox_);
    nameHint_ = new DangerLabel;
    nameHint_->setAlignment(Qt::AlignCenter);
    layout->addWidget(nameHint_);
    // The text is first turned back into the name it stands for, then compared with the draft. A
    // change that still means the same name neither writes the draft nor causes a redraw.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::string name = nameInField(text);
        if (draft_.name == name)
            return;
        draft_.name = std::move(name);
        refresh();
    });
    return header;
}

// Builds each form the value can take, whatever the secret's kind: hidden or revealed, edited in
// place, masked after a lock, newly typed, or a file. The rows are kept in members so that a
// redraw can choose among them without building anything again. The project row closes the group.
QWidget* SecretDetail::buildValueGroup() {
    auto* group = new FormGroup;
    const QFont mono = monospaced(font());
    // One handler is given to the revealed view and to both editors, so copying a value has a
    // single route, copyConcealed().
    const auto copy = [this](const QString& text) { copyConcealed(text); };

    // The "Value" row of a text secret.
    auto* value = new QWidget;
    auto* valueLayout = new QHBoxLayout(value);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(8);
    bullets_ = new QLabel(DetailTexts::hiddenValue());
    bullets_->setFont(mono);
    bullets_->setAccessibleName(QStringLiteral("Hidden value"));
    revealedView_ = ConcealedTextEdit::revealedValueView(copy, mono);
    revealedView_->setLineRange(1, 8);
    // The option is returned by value, so it is read, changed and set back. Starting from the
    // current one keeps its other settings, such as wrapping; only the alignment changes, to match
    // the bullets on the right.
    QTextOption trailing = revealedView_->document()->defaultTextOption();
    trailing.setAlignment(Qt::AlignRight);
    revealedView_->document()->setDefaultTextOption(trailing);
    reveal_ = new SymbolButton;
    kit::hoverFollowsPointer(reveal_);
    reveal_->setIconSize(QSize(16, 16));
    connect(reveal_, &QToolButton::clicked, this, &SecretDetail::toggleReveal);
    // The outcome is reported through done, not returned, so copyValue() may answer after this
    // call has ended. The button's delays run on the model's scheduler.
    copy_ = new kit::CopyButton(
        QString::fromStdString(copyConcealedHelp()),
        [this](kit::CopyButton::Done done) { copyValue(std::move(done)); },
        delayOn(model_.scheduler()));
    replace_ = kit::CorvoButtonStyle::make(QStringLiteral("Replace"),
                                           kit::CorvoButtonStyle::Role::secondary);
    replace_->setAutoDefault(false);
    connect(replace_, &QPushButton::clicked, this, &SecretDetail::startReplacing);
    // The bullets and the revealed text both have stretch 1 and sit side by side. A hidden widget
    // takes no room in a layout, so whichever one is shown gets the whole width and the buttons
    // after it stay where they are.
    valueLayout->addWidget(bullets_, 1, Qt::AlignRight | Qt::AlignVCenter);
    valueLayout->addWidget(revealedView_, 1);
    valueLayout->addWidget(reveal_);
    valueLayout->addWidget(copy_);
    valueLayout->addWidget(replace_);
    auto* valueColumn = new QWidget;
    auto* columnLayout = new QVBoxLayout(valueColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    columnLayout->addWidget(value);
    notText_ = secondaryCaption(QString());
    notText_->setAlignment(Qt::AlignRight);
    columnLayout->addWidget(notText_);
    auto* valueLabel = new QLabel(QStringLiteral("Value"));
    valueRow_ = new QWidget;
    auto* rowLayout = new QHBoxLayout(valueRow_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    rowLayout->addWidget(valueLabel, 0, Qt::AlignTop);
    rowLayout->addWidget(valueColumn, 1);
    group->addRow(valueRow_);

    // The in-place editor of a revealed value.
    inPlaceEditor_ = new ConcealedTextEdit(copy);
    inPlaceEditor_->setFont(mono);
    inPlaceEditor_->setAccessibleName(QStringLiteral("Value"));
    inPlaceEditor_->setMinimumHeight(70);
    inPlaceBox_ = kit::editorFieldBox(inPlaceEditor_);
    group->addRow(inPlaceBox_);
    // Text edited here goes to revealedText_, while the "New value" editor writes newText_.
    // Keeping the two apart lets the pane tell a revealed value that was changed from a
    // replacement typed from scratch.
    connect(inPlaceEditor_, &QPlainTextEdit::textChanged, this, [this] {
        revealedText_ = editorText(inPlaceEditor_);
        refresh();
    });

    // A typed value hidden by a lock.
    auto* masked = new QWidget;
    auto* maskedLayout = new QHBoxLayout(masked);
    maskedLayout->setContentsMargins(0, 0, 0, 0);
    maskedLayout->setSpacing(6);
    maskedLayout->addWidget(new kit::SymbolView(QStringLiteral("lock"), 14, [](const QWidget* w) {
        return kit::SemanticColor::secondary(w->palette());
    }));
    auto* maskedText = new QLabel(QStringLiteral("New value entered, not saved yet"));
    kit::setTone(maskedText, kit::Tone::secondary);
    maskedLayout->addWidget(maskedText);
    maskedRow_ = labeledRow(QStringLiteral("Value"), masked);
    group->addRow(maskedRow_);

    // The entry of a new value.
    newValueRow_ = new QWidget;
    auto* newLayout = new QVBoxLayout(newValueRow_);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->setSpacing(8);
    newLayout->addWidget(new QLabel(QStringLiteral("New value")));
    newValueEditor_ = new ConcealedTextEdit(copy);
    newValueEditor_->setFont(mono);
    newValueEditor_->setAccessibleName(QStringLiteral("New value"));
    newValueEditor_->setMinimumHeight(70);
    newLayout->addWidget(kit::editorFieldBox(newValueEditor_));
    newValueCaption_ = secondaryCaption(QString());
    newLayout->addWidget(newValueCaption_);
    group->addRow(newValueRow_);
    connect(newValueEditor_, &QPlainTextEdit::textChanged, this, [this] {
        newText_ = editorText(newValueEditor_);
        refresh();
    });

    // The file row of a file secret.
    auto* fileLabels = new QWidget;
    auto* fileLabelsLayout = new QVBoxLayout(fileLabels);
    fileLabelsLayout->setContentsMargins(0, 0, 0, 0);
    fileLabelsLayout->setSpacing(2);
    fileName_ = new kit::ElidedLabel(QString());
    fileDetail_ = secondaryCaption(QString());
    fileLabelsLayout->addWidget(fileName_);
    fileLabelsLayout->addWidget(fileDetail_);
    auto* fileContent = new QWidget;
    auto* fileContentLayout = new QHBoxLayout(fileContent);
    fileContentLayout->setContentsMargins(0, 0, 0, 0);
    fileSize_ = new QLabel;
    kit::setTone(fileSize_, kit::Tone::secondary);
    replaceFile_ = kit::CorvoButtonStyle::make(QStringLiteral("Replace File"),
                                               kit::CorvoButtonStyle::Role::secondary);
    replaceFile_->setAutoDefault(false);
    fileContentLayout->addWidget(fileSize_);
    fileContentLayout->addWidget(replaceFile_);
    connect(replaceFile_, &QPushButton::clicked, this, [this] {
        // The flag is set and drawn before the picker is called, since the picker may answer
        // before its call returns; set afterwards, it would stay on with no answer left to clear
        // it.
        pickingFile_ = true;
        refresh();
        // The callback carries its own copy of alive_, because reading the member through this
        // would already be invalid once the pane is gone. The flag is cleared before
        // importerFinished(), which so runs with the picking over. An empty optional is passed on
        // as it is.
        filePicker_(this, [this, alive = alive_](std::optional<std::filesystem::path> file) {
            if (!*alive)
                return;
            pickingFile_ = false;
            importerFinished(file);
            refresh();
        });
    });
    fileRow_ = wideLabelRow(fileLabels, fileContent);
    group->addRow(fileRow_);

    // The project: choosing another moves the secret there. The picker always shows where the
    // secret lives, so a refused or pending move leaves it on the current project.
    project_ = new ProjectPicker;
    project_->setAccessibleName(QStringLiteral("Project"));
    // activated comes only from a choice by the user, so setting the picker from code moves
    // nothing. It also comes when the current entry is chosen again, so moveToProject() can be
    // called with the project the secret is already in.
    connect(project_, &QComboBox::activated, this,
            [this](int index) { moveToProject(project_->itemText(index)); });
    group->addRow(labeledRow(QStringLiteral("Project"), project_));
    return group;
}

// Tags and the hide choice each get two rows, one to read and one to edit, under the same labels.
// The editing rows write to draft_, not to summary_, so the stored state stays at hand for
// comparison and for cancelling.
QWidget* SecretDetail::buildTagsGroup() {
    auto* group = new FormGroup;

    chipsHost_ = new QWidget;
    chips_ = new FlowLayout(4, 4, chipsHost_);
    noTags_ = new QLabel(QStringLiteral("None"));
    kit::setTone(noTags_, kit::Tone::secondary);
    auto* tagValue = new QWidget;
    auto* tagValueLayout = new QHBoxLayout(tagValue);
    tagValueLayout->setContentsMargins(0, 0, 0, 0);
    // Pushes what follows to the right end: the chips, or "None" in their place.
    tagValueLayout->addStretch(1);
    tagValueLayout->addWidget(chipsHost_, 0);
    tagValueLayout->addWidget(noTags_);
    tagsView_ = new QWidget;
    auto* tagsViewLayout = new QHBoxLayout(tagsView_);
    tagsViewLayout->setContentsMargins(0, 0, 0, 0);
    tagsViewLayout->setSpacing(12);
    tagsViewLayout->addWidget(new QLabel(QStringLiteral("Tags")), 0, Qt::AlignTop);
    tagsViewLayout->addWidget(tagValue, 1);
    group->addRow(tagsView_);

    tagField_ = new TagField;
    tagsEdit_ = new QWidget;
    auto* tagsEditLayout = new QHBoxLayout(tagsEdit_);
    tagsEditLayout->setContentsMargins(0, 0, 0, 0);
    tagsEditLayout->setSpacing(12);
    auto* tagsLabel = new QLabel(QStringLiteral("Tags"));
    tagsLabel->setContentsMargins(0, 8, 0, 0);
    tagsEditLayout->addWidget(tagsLabel, 0, Qt::AlignTop);
    tagsEditLayout->addWidget(tagField_, 1);
    group->addRow(tagsEdit_);
    // One signal carries the finished tags, the text still being typed and the error. All three
    // are stored before the single refresh(), so the redraw doesn't see new tags beside an old
    // error.
    connect(tagField_, &TagField::edited, this, [this](const TagEntry& entry) {
        draft_.tags = entry.tags;
        draft_.pendingTag = entry.input;
        tagError_ = entry.error;
        refresh();
    });

    hideValue_ = new QLabel;
    kit::setTone(hideValue_, kit::Tone::secondary);
    hideView_ = wideLabelRow(twoLineLabel(kHideLabel, kHideExplanation), hideValue_);
    group->addRow(hideView_);
    hideSwitch_ = new kit::CheckBox;
    hideSwitch_->setAccessibleName(kHideLabel);
    hideEdit_ = wideLabelRow(twoLineLabel(kHideLabel, kHideExplanation), hideSwitch_);
    group->addRow(hideEdit_);
    // toggled, unlike clicked, also comes when code sets the switch, unless its signals are
    // blocked. The handler then writes the value the switch has just been given.
    connect(hideSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        draft_.hideInAgentOutput = on;
        refresh();
    });
    return group;
}

QWidget* SecretDetail::buildNoteGroup() {
    auto* group = new FormGroup;

    noteEdit_ = new QWidget;
    auto* editLayout = new QVBoxLayout(noteEdit_);
    editLayout->setContentsMargins(0, 0, 0, 0);
    editLayout->setSpacing(8);
    editLayout->addWidget(new QLabel(QStringLiteral("Note")));
    // The local pointer is needed because setLineRange() belongs to the growing editor, while
    // noteField_ is declared as a plain QPlainTextEdit.
    auto* note = new kit::GrowingTextEdit;
    note->setLineRange(3, 8);
    noteField_ = note;
    noteField_->setAccessibleName(QStringLiteral("Note"));
    noteField_->setPlaceholderText(QStringLiteral("Add a note, e.g. where this key came from"));
    // Tab leaves the note instead of typing a tab character, so the form can be walked through
    // with the keyboard.
    noteField_->setTabChangesFocus(true);
    editLayout->addWidget(new kit::FieldBox(noteField_, kit::FieldBox::fieldInsets()));
    group->addRow(noteEdit_);
    // Qt draws the prompt in the field's font: italic while the prompt shows, plain for text.
    auto italicWhileEmpty = [field = noteField_] {
        QFont font = field->font();
        font.setItalic(field->document()->isEmpty());
        field->setFont(font);
    };
    // Called once by hand, since a document that starts out empty reports no change and the prompt
    // would otherwise begin upright.
    italicWhileEmpty();
    // The document tells also of text set while the field's own signals are blocked.
    connect(noteField_->document(), &QTextDocument::contentsChanged, noteField_, italicWhileEmpty);
    connect(noteField_, &QPlainTextEdit::textChanged, this, [this] {
        draft_.note = editorText(noteField_).toStdString();
        refresh();
    });

    noteView_ = new QWidget;
    auto* viewLayout = new QVBoxLayout(noteView_);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->setSpacing(4);
    viewLayout->addWidget(new QLabel(QStringLiteral("Note")));
    noteText_ = new QLabel;
    // A note is free text. Left to detect the format itself, QLabel would render a note that looks
    // like HTML as rich text; here it is shown as typed.
    noteText_->setTextFormat(Qt::PlainText);
    noteText_->setWordWrap(true);
    noteText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kit::setTone(noteText_, kit::Tone::secondary);
    viewLayout->addWidget(noteText_);
    group->addRow(noteView_);

    auto* none = new QLabel(QStringLiteral("None"));
    kit::setTone(none, kit::Tone::secondary);
    noteNone_ = labeledRow(QStringLiteral("Note"), none);
    group->addRow(noteNone_);

    added_ = new QLabel;
    kit::setTone(added_, kit::Tone::secondary);
    addedRow_ = labeledRow(QStringLiteral("Added"), added_);
    group->addRow(addedRow_);
    modified_ = new QLabel;
    kit::setTone(modified_, kit::Tone::secondary);
    modifiedRow_ = labeledRow(QStringLiteral("Modified"), modified_);
    group->addRow(modifiedRow_);
    return group;
}

// deleteGroup_ is declared as a plain QWidget, so it is cast back to reach addRow(); the cast
// holds because the group is created right here. The button only calls requestDelete() and changes
// nothing itself.
QWidget* SecretDetail::buildDeleteRow() {
    deleteGroup_ = new FormGroup;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    delete_ = kit::CorvoButtonStyle::make(QStringLiteral("Delete"),
                                          kit::CorvoButtonStyle::Role::destructiveOutlined);
    delete_->setAutoDefault(false);
    layout->addWidget(delete_);
    static_cast<FormGroup*>(deleteGroup_)->addRow(row);
    connect(delete_, &QPushButton::clicked, this, &SecretDetail::requestDelete);
    return deleteGroup_;
}

// Each connection names the pane as its context object, so Qt drops it when the pane is destroyed
// and no handler runs on a dead pane. It has to be called after the builders, as the handlers
// redraw the widgets.
void SecretDetail::connectModel() {
    connect(&model_.sheets(), &SheetsModel::sheetsOverDetailChanged, this, [this] { refresh(); });
    connect(&model_.selection(), &SelectionModel::discardGenerationChanged, this,
            [this] { discardEdits(); });
    // When the window closes, a revealed value is forgotten only if it is untouched; one that has
    // been edited is kept, so closing doesn't throw away typed text.
    connect(&model_.selection(), &SelectionModel::windowCloseGenerationChanged, this, [this] {
        if (revealedValueUntouched())
            forgetReveal();
        refresh();
    });
    const LibraryModel& library = model_.library();
    connect(&library, &LibraryModel::allSummariesChanged, this, [this] { summaryReloaded(); });
    connect(&library, &LibraryModel::orphanedSummaryChanged, this, [this] { summaryReloaded(); });
    // The signals can share one list only because they have the same member function type. One
    // with other arguments needs a connect of its own.
    for (auto signal : {&LibraryModel::lastLoadResultChanged, &LibraryModel::projectsChanged,
                        &LibraryModel::allTagsChanged})
        connect(&library, signal, this, [this] { refresh(); });
    connect(&model_.onboardingArea(), &OnboardingModel::setupStateChanged, this,
            [this] { refresh(); });
    connect(&model_.editingArea().unlocker(), &Unlocker::lockGenerationChanged, this,
            [this] { maskOnLock(); });
}

// Looks for the secret by id and acts only if its stored summary differs from the one held. When
// the id isn't in the list, the last known summary stays, so the pane still has something to show.
// The redraw runs either way, since what else the pane shows may depend on the library too.
void SecretDetail::summaryReloaded() {
    for (const auto& stored : model_.library().allSummaries()) {
        if (stored.id() != summary_.id() || stored == summary_)
            continue;
        // The old summary is copied before it is overwritten, because the draft needs both to
        // follow the change: the one it was based on and the new one.
        const SecretSummary old = summary_;
        summary_ = stored;
        draft_.follow(old, summary_);
        break;
    }
    refresh();
}

} // namespace orrindel
