#pragma once

// What a screen reader would miss in a window as it is on screen now: a control the keyboard
// reaches that has no name, a label whose name is not the text it shows, an image without a
// name, and something invisible that is still offered as showing.

#include "kit/ElidedLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrindel::testing {

// What a screen reader does to a field: replaces its whole text through the accessibility
// interface, without a key.
inline void setTextAccessibly(QWidget* field, const QString& text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(accessible, nullptr);
    if (auto* editable = accessible->editableTextInterface()) {
        editable->replaceText(0, accessible->textInterface()->characterCount(), text);
        return;
    }
    accessible->setText(QAccessible::Value, text);
}

inline QString accessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The text a label shows, as a reader of the screen would read it.
inline QString shownText(const QLabel* label) {
    if (auto* elided = qobject_cast<const kit::ElidedLabel*>(label))
        return elided->fullText();
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    return text;
}

// Twelve bullets stand for a hidden value; their name says so instead.
inline bool isMaskedValue(const QString& text) {
    return !text.isEmpty() && text.count(QChar(0x2022)) == text.size();
}

inline std::string describe(QWidget* widget) {
    QString path = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        path += QLatin1Char('#') + widget->objectName();
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (!accessibleName(up).isEmpty()) {
            path += QStringLiteral(" in ") + QString::fromLatin1(up->metaObject()->className()) +
                    QStringLiteral(" \"") + accessibleName(up) + QLatin1Char('"');
            break;
        }
    return path.toStdString();
}

inline bool transparent(QWidget* widget) {
    for (QWidget* each = widget; each; each = each->parentWidget())
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(each->graphicsEffect()))
            if (effect->isEnabled() && effect->opacity() == 0.0)
                return true;
    return false;
}

// The gaps among the widgets of `root` that are on screen now.
inline std::vector<std::string> accessibilityGaps(QWidget* root) {
    std::vector<std::string> gaps;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->window() != root->window())
            continue;
        const QString name = accessibleName(widget);
        if (transparent(widget)) {
            if ((widget->focusPolicy() & Qt::TabFocus) || !name.isEmpty())
                gaps.push_back("invisible but offered as showing: " + describe(widget) + " \"" +
                               name.toStdString() + "\"");
            continue;
        }
        const bool reachable = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                               widget->isEnabled() && !widget->focusProxy();
        if (reachable && name.trimmed().isEmpty())
            gaps.push_back("focusable without a name: " + describe(widget));
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label)
            continue;
        const QString text = shownText(label);
        if (text.isEmpty()) {
            if (!label->pixmap().isNull() && name.isEmpty())
                gaps.push_back("image without a name: " + describe(widget));
            continue;
        }
        if (isMaskedValue(text) ? name.isEmpty() : name != text)
            gaps.push_back("label named \"" + name.toStdString() + "\" shows \"" +
                           text.toStdString() + "\": " + describe(widget));
    }
    return gaps;
}

} // namespace orrindel::testing
