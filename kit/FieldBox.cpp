/*
 * Wraps a field in a widget that paints the background and border in its place. The constructor
 * strips the field's own frame and background, makes it the box's focus proxy and watches its
 * events. A focus change then repaints the box, and paintEvent() picks colour and width from
 * focused(), which asks the field itself.
 */
#include "kit/FieldBox.h"

#include "kit/FocusRing.h"
#include "kit/PlainWidgetAccessible.h"
#include "kit/RoundedShape.h"
#include "kit/SemanticColor.h"
#include "kit/Tokens.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orrindel::kit {
namespace {

constexpr int kEditorSidePadding = 5;

} // namespace

double FieldBox::monospacedAscenderInset() {
    // Worked out on the first call and kept. The top inset is the one editorFieldBox() uses, so
    // the value holds for boxes made there.
    static const double inset =
        QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).ascent() +
        editorInsets().top();
    return inset;
}

FieldBox::FieldBox(QWidget* field, QMargins insets, QWidget* parent)
    : QWidget(parent), field_(field) {
    installPlainWidgetAccessibility();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets);
    // Adding the field to this layout makes it a child of the box, which then deletes it along
    // with itself.
    layout->addWidget(field_);
    if (auto* line = qobject_cast<QLineEdit*>(field_))
        line->setFrame(false);
    // An editor's first line starts right at the box's top inset; at the sides it keeps the few
    // pixels of padding that a line of text needs.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field_))
        plain->document()->setDocumentMargin(0);
    if (auto* rich = qobject_cast<QTextEdit*>(field_))
        rich->document()->setDocumentMargin(0);
    if (auto* editor = qobject_cast<QAbstractScrollArea*>(field_)) {
        // Replaces the margins set above: editorInsets() of 0, 5, 0, 5 plus this side padding
        // gives 5 pixels on every edge.
        layout->setContentsMargins(insets + QMargins(kEditorSidePadding, 0, kEditorSidePadding, 0));
        editor->setFrameShape(QFrame::NoFrame);
        editor->viewport()->setAutoFillBackground(false);
        editor->setAutoFillBackground(false);
    }
    // The box draws the field's background; the field itself stays clear.
    QPalette clear = field_->palette();
    // A copy of the palette is changed and set on the field alone, so the box keeps the opaque
    // colours it paints with.
    clear.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(clear);
    field_->installEventFilter(this);
    setFocusProxy(field_);
}

bool FieldBox::focused() const {
    return field_->hasFocus();
}

QColor FieldBox::borderColor() const {
    return focused() ? FocusRing::color(this) : SemanticColor::separator(palette());
}

bool FieldBox::eventFilter(QObject* watched, QEvent* event) {
    // Focus events go to the field, not to the box, so without this the border would stay as it
    // was. The event is passed on and the field still handles it.
    if (watched == field_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void FieldBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    RoundedShape::fill(painter, shape, Radius::control,
                       SemanticColor::controlBackground(palette()));
    RoundedShape::strokeInside(painter, shape, Radius::control, borderColor(), borderWidth());
}

FieldBox* fieldBox(QWidget* field, QWidget* parent) {
    return new FieldBox(field, FieldBox::fieldInsets(), parent);
}

FieldBox* editorFieldBox(QWidget* editor, QWidget* parent) {
    return new FieldBox(editor, FieldBox::editorInsets(), parent);
}

} // namespace orrindel::kit
