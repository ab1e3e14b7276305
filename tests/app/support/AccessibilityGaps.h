#pragma once

// What a screen reader would miss in a window as it is on screen now: a control the keyboard
// reaches that has no name, a label whose name is not the text it shows, an image without a
// name, and something invisible that is still offered as showing; and what it would hear for
// nothing: a description that repeats the name, a line offered as an unnamed frame, an alert's
// part read before one that shows above it.

#include "kit/ElidedLabel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSplitterHandle>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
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

// Whether a description only says the name again: the same words, in any letter case, with or
// without an article ("Add a secret" for "Add Secret").
inline bool repeatsName(const QString& description, const QString& name) {
    auto words = [](const QString& text) {
        QStringList kept;
        for (const QString& word : text.toCaseFolded().split(
                 QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
            if (word != QLatin1String("a") && word != QLatin1String("an") &&
                word != QLatin1String("the"))
                kept << word;
        return kept;
    };
    const QStringList said = words(description);
    return !said.isEmpty() && said == words(name);
}

// A line drawn between parts of a view, offered as something other than a separator: a screen
// reader stops on an unnamed frame that holds nothing.
inline bool bareLine(QWidget* widget, QAccessibleInterface* accessible) {
    if (accessible->role() == QAccessible::Separator || accessible->childCount() > 0 ||
        !accessible->text(QAccessible::Name).isEmpty() || (widget->focusPolicy() & Qt::TabFocus) ||
        accessible->state().offscreen || widget->width() == 0 || widget->height() == 0)
        return false;
    return widget->height() <= 3 || widget->width() <= 3;
}

// The parts of `box` a screen reader meets after one that shows below them.
inline std::vector<std::string> alertOrderGaps(QWidget* box) {
    std::vector<std::string> gaps;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    std::vector<std::pair<QRect, QString>> parts;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (!child || child->state().invisible || child->rect().isEmpty())
            continue;
        QString said = child->text(QAccessible::Name);
        if (said.isEmpty() && child->childCount() > 0 && child->child(0))
            said = child->child(0)->text(QAccessible::Name);
        parts.emplace_back(child->rect(), said);
    }
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (parts[j].first.bottom() < parts[i].first.top())
                gaps.push_back("\"" + parts[j].second.toStdString() + "\" is read after \"" +
                               parts[i].second.toStdString() + "\", which shows below it");
    return gaps;
}

// The names of the icons `box` shows, as a screen reader gives them.
inline std::vector<std::string> shownIconNames(QWidget* box) {
    std::vector<std::string> names;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible() && !label->pixmap().isNull())
            names.push_back(accessibleName(label).toStdString());
    return names;
}

// What a screen reader would meet first in `box` with nothing to say: its first part that shows,
// unnamed (or a part it cannot read before it); nothing when `box` starts with a name.
inline std::optional<std::string> unnamedStart(QWidget* box) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
    if (!accessible)
        return "no accessible interface";
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (!child)
            return "no accessible part " + std::to_string(i);
        if (child->state().invisible)
            continue;
        if (child->text(QAccessible::Name).isEmpty())
            return "starts with an unnamed part of role " + std::to_string(child->role());
        break;
    }
    return std::nullopt;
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
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && repeatsName(accessible->text(QAccessible::Description), name))
            gaps.push_back("a description that repeats the name \"" + name.toStdString() +
                           "\": " + describe(widget));
        if (accessible && accessible->role() == QAccessible::ComboBox &&
            !widget->accessibleName().isEmpty() && name != widget->accessibleName())
            gaps.push_back("a combo box named after its value \"" + name.toStdString() +
                           "\", not \"" + widget->accessibleName().toStdString() +
                           "\": " + describe(widget));
        if (accessible && (accessible->role() == QAccessible::Grip ||
                           (accessible->role() == QAccessible::Separator && name.isEmpty() &&
                            qobject_cast<QSplitterHandle*>(widget))))
            gaps.push_back("a handle without a role or a name: " + describe(widget));
        if (accessible && reachable && accessible->role() == QAccessible::Client)
            gaps.push_back("a Tab stop offered as a filler \"" + name.toStdString() +
                           "\": " + describe(widget));
        if (accessible && bareLine(widget, accessible))
            gaps.push_back("a line offered as an unnamed frame: " + describe(widget) + " (" +
                           std::to_string(widget->width()) + "x" +
                           std::to_string(widget->height()) + ")");
        if (qobject_cast<QMessageBox*>(widget))
            for (const std::string& gap : alertOrderGaps(widget))
                gaps.push_back("in the alert " + describe(widget) + ": " + gap);
        auto* label = qobject_cast<QLabel*>(widget);
        if (!label)
            continue;
        const QString text = shownText(label);
        if (text.isEmpty()) {
            if (!label->pixmap().isNull() && name.isEmpty())
                gaps.push_back("image without a name: " + describe(widget));
            // An alert's place for its icon, left empty.
            if (label->pixmap().isNull() && name.isEmpty() &&
                qobject_cast<QMessageBox*>(label->parentWidget()))
                gaps.push_back("an empty label without a name: " + describe(widget));
            continue;
        }
        if (isMaskedValue(text) ? name.isEmpty() : name != text)
            gaps.push_back("label named \"" + name.toStdString() + "\" shows \"" +
                           text.toStdString() + "\": " + describe(widget));
    }
    return gaps;
}

} // namespace orrindel::testing
