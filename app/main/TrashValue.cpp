/*
 * Shows one kept value as a line of widgets: a mask or the revealed text, with buttons to reveal
 * and copy, or just a name for a kept file. Whether `revealed_` holds a text is the whole state of
 * the display; the code changes it and then calls refresh, which brings labels, colours and icon
 * into line. Reveal and copy both go through the unlocker and then readValue, and their callbacks
 * may come back after the widget is gone, which `alive_` guards against.
 */
#include "app/main/TrashValue.h"

#include "app/common/SchedulerDelay.h"
#include "app/editing/EditingModel.h"
#include "app/editor/ConcealedTextEdit.h"
#include "app/model/ShownText.h"
#include "app/model/ValueText.h"
#include "core/store/SecretMetadata.h"
#include "kit/CopyButton.h"
#include "kit/ElidedLabel.h"
#include "kit/HoverTip.h"
#include "kit/PlainToolButton.h"
#include "kit/SemanticColor.h"
#include "kit/Symbol.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QToolButton>

#include <openssl/crypto.h>

#include <algorithm>

namespace orrindel {

namespace {

// The mask has a fixed 12 dots, so it doesn't give away the length of the value.
const QString kMasked(12, QChar(0x2022));

} // namespace

// Falls back to default metadata in three cases: the entry has no original, the original has no
// generic data, or that data can't be decoded.
SecretMetadata TrashValue::keptMetadata(const TrashEntry& entry) {
    if (!entry.original || !entry.original->generic)
        return {};
    return decodeSecretMetadata(*entry.original->generic).value_or(SecretMetadata{});
}

// `metadata_` is read from the member `entry_`, since the parameter has been moved from by then.
// This depends on `entry_` being declared before `metadata_` in the class.
TrashValue::TrashValue(AppModel& model, TrashEntry entry, QWidget* parent)
    : QWidget(parent), model_(model), entry_(std::move(entry)), metadata_(keptMetadata(entry_)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A file returns early, so `revealedView_`, `reveal_` and `copy_` stay null for it. Callers of
    // their accessors must expect that, and refresh tests `reveal_` for it.
    if (metadata_.kind == SecretKind::file) {
        // A file's name too long for the line is shortened in its middle, whole in the tooltip
        // and the accessible name.
        value_ = new kit::ElidedLabel(QStringLiteral("File ") +
                                      shownQText(metadata_.filename.value_or("")));
        layout->addWidget(value_, 1);
        refresh();
        return;
    }
    value_ = new QLabel;
    value_->setTextFormat(Qt::PlainText);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    value_->setFont(mono);
    value_->setAccessibleName(QStringLiteral("Hidden value"));
    revealedView_ = ConcealedTextEdit::revealedValueView(
        [this](const QString& text) {
            model_.editingArea().concealedClipboard().copyConcealed(text,
                                                                    ConcealedClipboard::clearDelay);
            model_.announcer().announce("Copied");
        },
        mono);
    // Three lines at most; the whole value can still be copied.
    revealedView_->setLineRange(1, 3);
    revealedView_->setVisible(false);
    reveal_ = new kit::PlainToolButton;
    reveal_->setIconSize(QSize(16, 16));
    connect(reveal_, &QToolButton::clicked, this, &TrashValue::toggleReveal);
    copy_ = new kit::CopyButton(
        QString::fromStdString(copyConcealedHelp()),
        [this](kit::CopyButton::Done done) { copy(std::move(done)); }, delayOn(model_.scheduler()));
    layout->addWidget(value_, 1);
    layout->addWidget(revealedView_, 1);
    layout->addSpacing(8);
    layout->addWidget(reveal_);
    layout->addWidget(copy_);
    // A change of lock generation drops the revealed text and masks the value again, without
    // asking anyone.
    connect(&model_.editingArea().unlocker(), &Unlocker::lockGenerationChanged, this, [this] {
        revealed_.reset();
        refresh();
    });
    refresh();
}

// The callbacks hold their own share of the flag, so they can still read it once this object is
// destroyed.
TrashValue::~TrashValue() {
    *alive_ = false;
}

// Can be called at any time after `value_` is set, and derives everything from `metadata_`,
// `revealed_` and the palette.
void TrashValue::refresh() {
    QPalette palette = value_->palette();
    const bool secondary = metadata_.kind == SecretKind::file || !revealed_;
    palette.setColor(QPalette::WindowText, secondary
                                               ? kit::SemanticColor::secondary(this->palette())
                                               : this->palette().color(QPalette::WindowText));
    value_->setPalette(palette);
    // A kept file has its name already and no buttons to update.
    if (!reveal_)
        return;
    value_->setText(kMasked);
    value_->setVisible(!revealed_);
    revealedView_->setVisible(revealed_.has_value());
    // Masking puts an empty text in the hidden view, so the value doesn't linger there. The
    // comparison avoids setting the same text again, which would lose the user's selection on a
    // mere palette change.
    if (revealedView_->toPlainText() != revealed_.value_or(QString()))
        revealedView_->setPlainText(revealed_.value_or(QString()));
    const QString action = revealed_ ? QStringLiteral("Hide") : QStringLiteral("Reveal");
    // A screen reader hears what Hide hides: the window has another Hide (Get Started's).
    reveal_->setAccessibleName(revealed_ ? QStringLiteral("Hide Value") : action);
    kit::HoverTip::set(reveal_, action);
    reveal_->setIcon(
        kit::symbolPixmap(revealed_ ? QStringLiteral("eye.slash") : QStringLiteral("eye"), 16,
                          palette.color(QPalette::ButtonText), devicePixelRatioF()));
}

// The label's colour and the icon's pixels are computed from the palette, so they don't follow a
// theme change by themselves. refresh sets the palette of the child label, not of this widget, and
// so doesn't come back here.
void TrashValue::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

std::optional<QString> TrashValue::readValue() {
    Bytes bytes;
    try {
        bytes = model_.safe().storedValue(entry_);
    } catch (const std::exception& error) {
        model_.showError(error);
        return std::nullopt;
    }
    QString text = valueText(bytes);
    // Wipes the raw bytes before their memory is released. OPENSSL_cleanse is used because a plain
    // memset just before release may be optimised away.
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return text;
}

void TrashValue::toggleReveal() {
    if (revealed_) {
        revealed_.reset();
        refresh();
        return;
    }
    model_.editingArea().unlocker().authenticate("reveal " + shownText(entry_.name),
                                                 [this, alive = alive_](bool granted) {
                                                     // The flag is tested first: after destruction no
                                                     // member may be touched, and `this` is dangling.
                                                     if (!*alive || !granted)
                                                         return;
                                                     if (auto text = readValue()) {
                                                         revealed_ = std::move(text);
                                                         refresh();
                                                     }
                                                 });
}

// Calls `done` once for each answer: false when refused, when the widget is gone or when reading
// fails, true after the text was handed to the clipboard. `revealed_` isn't changed, so a masked
// value stays masked.
void TrashValue::copy(std::function<void(bool)> done) {
    model_.editingArea().unlocker().authenticate(
        "copy " + shownText(entry_.name),
        [this, alive = alive_, done = std::move(done)](bool granted) {
            if (!*alive || !granted) {
                done(false);
                return;
            }
            auto text = readValue();
            if (!text) {
                done(false);
                return;
            }
            model_.editingArea().concealedClipboard().copyConcealed(*text,
                                                                    ConcealedClipboard::clearDelay);
            model_.announcer().announce("Copied");
            done(true);
        });
}

} // namespace orrindel
