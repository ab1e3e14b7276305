/*
 * Builds the import dialog and redraws it from its ImportSession. Buttons, the paste shortcut and
 * a choice in the picker call the session; its changed signal runs refresh(), which reads
 * everything back from it. The session is started by the first show event, after the constructor
 * has drawn its initial state, and its dismissRequested signal accepts the dialog. While the
 * picker is being refilled, fillingPicker_ stops that from reaching the session as a user's
 * choice.
 */
#include "app/transfer/views/ImportSheet.h"

#include "app/transfer/views/ExportKeyCard.h"
#include "app/transfer/views/ImportPreviewModel.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/ElidedComboBox.h"
#include "kit/ElidedLabel.h"
#include "kit/ListAccessible.h"
#include "kit/ListView.h"
#include "kit/RowsFitListDelegate.h"
#include "kit/StatusColor.h"
#include "kit/Symbol.h"
#include "kit/TextTone.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace orrindel {

using kit::CorvoButtonStyle;

// The widgets are made without a parent; the layouts hand them to the dialog, which then owns them
// as it owns the session and the row model.
ImportSheet::ImportSheet(ImportModel& model, std::string project,
                         std::optional<std::filesystem::path> file, QWidget* parent)
    : QDialog(parent),
      session_(new ImportSession(model, std::move(project), std::move(file), this)),
      rows_(new ImportPreviewModel(this)), previewBox_(new QWidget),
      picker_(new kit::ElidedComboBox), from_(new kit::ElidedLabel(QString())),
      createsRow_(new QWidget), creates_(new kit::ElidedLabel(QString(), Qt::ElideRight)),
      createsIcon_(new QLabel), list_(new kit::ListView), empty_(new QLabel),
      failure_(new kit::ElidedLabel(QString())),
      choose_(
          CorvoButtonStyle::make(QStringLiteral("Choose File"), CorvoButtonStyle::Role::secondary)),
      paste_(CorvoButtonStyle::make(QStringLiteral("Paste"), CorvoButtonStyle::Role::secondary)),
      cancel_(CorvoButtonStyle::make(QStringLiteral("Cancel"), CorvoButtonStyle::Role::secondary)),
      import_(CorvoButtonStyle::make(QStringLiteral("Import"), CorvoButtonStyle::Role::primary)) {
    kit::installListAccessibility();
    setWindowTitle(QStringLiteral("Import .env"));
    setModal(true);
    setFixedWidth(560);

    auto* title = new QLabel(QStringLiteral("Import .env"));
    kit::setTextStyle(title, kit::TextStyle::body, QFont::Bold);

    picker_->setAccessibleName(QStringLiteral("Into project"));
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("Into project")));
    pickerRow->addWidget(picker_, 1);
    kit::setTextStyle(from_, kit::TextStyle::caption);
    kit::setTone(from_, kit::Tone::secondary);
    // A path wraps at its spaces; a name in it too long for a line is shortened, whole in the
    // tooltip and the accessible name.
    from_->wrapAtSpaces();
    auto* createsLayout = new QHBoxLayout(createsRow_);
    createsLayout->setContentsMargins(0, 0, 0, 0);
    createsLayout->addWidget(createsIcon_);
    createsLayout->addWidget(creates_, 1);
    kit::setTextStyle(creates_, kit::TextStyle::subheadline);
    list_->setModel(rows_);
    // Rows as the Export sheet lists its keys.
    new kit::RowsFitListDelegate(list_, ExportKeyCard::rowHeight, ExportKeyCard::rowPadding);
    // With a fixed height, a long preview scrolls inside the list instead of stretching the sheet.
    list_->setFixedHeight(280);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // A stop of its own, so the arrows and Page Up and Down read through a long preview.
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setWordWrap(true);
    list_->setAccessibleName(QStringLiteral("Preview"));
    auto* previewLayout = new QVBoxLayout(previewBox_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(12);
    previewLayout->addLayout(pickerRow);
    previewLayout->addWidget(from_);
    previewLayout->addWidget(createsRow_);
    previewLayout->addWidget(list_);

    // The prompt is passed with its length, so it needs no terminating zero.
    empty_->setText(QString::fromUtf8(ImportSession::emptyPrompt.data(),
                                      static_cast<int>(ImportSession::emptyPrompt.size())));
    empty_->setWordWrap(true);
    kit::setTone(empty_, kit::Tone::secondary);
    failure_->wrapAtSpaces();
    kit::setTextStyle(failure_, kit::TextStyle::caption);

    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would take Return for itself. With that off on these three, Return goes to Import even while
    // Choose File has the focus.
    cancel_->setAutoDefault(false);
    choose_->setAutoDefault(false);
    paste_->setAutoDefault(false);
    import_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose_);
    buttons->addWidget(paste_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(import_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(previewBox_);
    layout->addWidget(empty_);
    layout->addWidget(failure_);
    layout->addLayout(buttons);

    connect(choose_, &QPushButton::clicked, session_, &ImportSession::chooseFile);
    connect(paste_, &QPushButton::clicked, session_, &ImportSession::pasteFromClipboard);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // runImport is overloaded; the empty qOverload picks the form without arguments, so the bool
    // that clicked carries is dropped.
    connect(import_, &QPushButton::clicked, session_, qOverload<>(&ImportSession::runImport));
    auto* paste = new QShortcut(QKeySequence::Paste, this);
    connect(paste, &QShortcut::activated, session_, &ImportSession::pasteFromClipboard);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An emptied combo box reports index -1, which has no project name to pass on.
        if (fillingPicker_ || index < 0)
            return;
        // The item's data is the bare project name; its text may end in " (new)" and must not be
        // used as the target.
        session_->setTarget(picker_->itemData(index).toString().toStdString());
    });
    connect(session_, &ImportSession::changed, this, &ImportSheet::refresh);
    connect(session_, &ImportSession::dismissRequested, this, &QDialog::accept);
    // Draws once before the session has appeared, so the sheet has its proper parts and size when
    // it is first shown.
    refresh();
}

// A dialog can get more than one show event, so appeared_ limits the start of the session and the
// choice of focus to the first. The result is read after appear(), so whatever that call has
// loaded counts. The delayed focus is tied to the widget it is for and is dropped if that widget
// is destroyed first.
void ImportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    session_->appear();
    // The preview when there is one, else the way to get one; Return still imports from the
    // list, and Paste works from either.
    QWidget* first = session_->result() ? static_cast<QWidget*>(list_) : choose_;
    first->setFocus(Qt::OtherFocusReason);
    // Again once the window can take the keyboard.
    QTimer::singleShot(0, first, [first] {
        if (first->isVisible())
            first->setFocus(Qt::OtherFocusReason);
    });
}

// refresh() fixes the current colours into the folder icon and the failure text, so a new palette
// needs a new draw. It sets a palette on the failure label alone, not on the dialog, so it does
// not call itself again through here.
void ImportSheet::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void ImportSheet::fillPicker() {
    QList<std::pair<QString, QString>> items;
    for (const auto& name : session_->pickerProjects()) {
        const bool isNew = session_->isNewProject(name);
        // A new project "demo" is listed as "demo (new)" with "demo" as its data; an existing one
        // has the same string for both.
        items.append({QString::fromStdString(name) + (isNew ? QStringLiteral(" (new)") : ""),
                      QString::fromStdString(name)});
    }
    // Clearing, adding and selecting below all can emit currentIndexChanged, so the flag stays up
    // until the last of them is done.
    fillingPicker_ = true;
    // Filled again only when its projects changed: a screen reader holds on to the item it read,
    // and hears no further choice once that item is gone.
    bool same = picker_->count() == items.size();
    // Text and data are both compared: when "demo" stops being new its name is unchanged, but its
    // text loses " (new)" and the list must be filled again.
    for (int at = 0; same && at < picker_->count(); ++at)
        same = picker_->itemText(at) == items.at(at).first &&
               picker_->itemData(at).toString() == items.at(at).second;
    if (!same) {
        picker_->clear();
        for (const auto& [text, name] : items)
            picker_->addItem(text, name);
    }
    // The target is looked up by data, not by text. A target that is not listed gives -1, which
    // leaves nothing selected.
    picker_->setCurrentIndex(picker_->findData(QString::fromStdString(session_->target())));
    fillingPicker_ = false;
}

// Can be called at any time and repeatedly, since it sets each part from the session's present
// state. Without a result the preview's widgets keep their old contents, hidden with their box.
void ImportSheet::refresh() {
    const bool hasPreview = session_->result().has_value();
    previewBox_->setVisible(hasPreview);
    empty_->setVisible(!hasPreview);
    if (hasPreview) {
        fillPicker();
        from_->setFullText(QStringLiteral("From ") + QString::fromStdString(session_->source()));
        const bool creates = session_->createsProject();
        createsRow_->setVisible(creates);
        creates_->setFullText(QStringLiteral("Creates project ") +
                              QString::fromStdString(session_->target()));
        // Drawn for the screen's pixel ratio, in the text colour of the moment.
        createsIcon_->setPixmap(kit::symbolPixmap(QStringLiteral("folder.badge.plus"), 14,
                                                  palette().color(QPalette::WindowText),
                                                  devicePixelRatioF()));
        rows_->setSections(session_->previewSections());
    }
    const auto& failure = session_->failure();
    failure_->setVisible(failure.has_value());
    failure_->setFullText(failure ? QString::fromStdString(*failure) : QString());
    // Starts from the label's own palette so that nothing but its text colour changes. The danger
    // colour is resolved against the dialog's palette, which does not carry the tint set here.
    QPalette tinted = failure_->palette();
    tinted.setColor(QPalette::WindowText, kit::StatusColor::dangerText().resolve(palette()));
    failure_->setPalette(tinted);
    import_->setEnabled(session_->canImport());
    // The width is fixed, so what follows the shown and hidden parts is the height.
    adjustSize();
}

// isVisibleTo() asks whether the label would show if the sheet did, so this also answers before
// the sheet is on screen. It counts hidden parents too: with previewBox_ hidden the text is empty,
// though the label still holds the old one.
QString ImportSheet::fromText() const {
    return from_->isVisibleTo(this) ? from_->fullText() : QString();
}

QString ImportSheet::failureText() const {
    return failure_->isVisibleTo(this) ? failure_->fullText() : QString();
}

// refresh() sets this text even when no project is to be created, so the row's visibility decides
// whether it counts.
QString ImportSheet::createsText() const {
    return createsRow_->isVisibleTo(this) ? creates_->fullText() : QString();
}

} // namespace orrindel
