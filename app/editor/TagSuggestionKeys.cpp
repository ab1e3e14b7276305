/*
 * Filters the key events of the tag field and of the suggestion buttons passed to watch, and moves
 * the focus or calls back. It keeps no list of suggestions: shown_ is asked during each key, so
 * rebuilt buttons need only be watched. Qt sends a ShortcutOverride before the key press;
 * accepting it keeps the key from a window shortcut, and the press that follows does the work.
 */
#include "app/editor/TagSuggestionKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace orrindel {

namespace {

// A key pressed alone (a keypad key counts as its own).
bool plain(const QKeyEvent* event, std::initializer_list<int> keys) {
    // Enter on the keypad carries the keypad modifier and still counts. Shift+Down doesn't, and is
    // left to the widget.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           std::find(keys.begin(), keys.end(), event->key()) != keys.end();
}

} // namespace

TagSuggestionKeys::TagSuggestionKeys(QLineEdit* field,
                                     std::function<std::vector<QAbstractButton*>()> shown,
                                     std::function<void()> close, QObject* parent)
    : QObject(parent), field_(field), shown_(std::move(shown)), close_(std::move(close)) {
    field_->installEventFilter(this);
}

void TagSuggestionKeys::watch(QAbstractButton* suggestion) {
    suggestion->installEventFilter(this);
}

bool TagSuggestionKeys::eventFilter(QObject* watched, QEvent* event) {
    // Both types arrive as a QKeyEvent, which the casts in fieldKey and suggestionKey rely on.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (watched == field_)
        return fieldKey(event);
    if (auto* suggestion = qobject_cast<QAbstractButton*>(watched))
        return suggestionKey(suggestion, event);
    return false;
}

bool TagSuggestionKeys::fieldKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::vector<QAbstractButton*> shown = shown_();
    // With nothing shown, Down and Escape keep their usual meaning in the field. The check also
    // makes front() valid below.
    if (shown.empty())
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Escape closes the suggestions before it leaves editing.
        if (plain(key, {Qt::Key_Escape}))
            event->accept();
        return false;
    }
    if (plain(key, {Qt::Key_Down})) {
        shown.front()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (plain(key, {Qt::Key_Escape})) {
        close_();
        return true;
    }
    return false;
}

bool TagSuggestionKeys::suggestionKey(QAbstractButton* suggestion, QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Down and Up aren't claimed at the override stage; they are handled at the key press only.
    const bool ours = plain(key, {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter});
    if (event->type() == QEvent::ShortcutOverride) {
        if (ours)
            event->accept();
        return false;
    }
    const std::vector<QAbstractButton*> shown = shown_();
    const auto at = std::find(shown.begin(), shown.end(), suggestion);
    // A button that is no longer among the shown ones has no neighbours to move to, so its keys
    // pass through.
    if (at == shown.end())
        return false;
    if (plain(key, {Qt::Key_Down})) {
        if (std::next(at) != shown.end())
            (*std::next(at))->setFocus(Qt::TabFocusReason);
        // Down on the last suggestion is used up without moving, so the focus doesn't wrap or
        // leave the list.
        return true;
    }
    if (plain(key, {Qt::Key_Up})) {
        // Back in the field the typed text stays as it was, not selected as Shift+Tab would.
        if (at == shown.begin())
            field_->setFocus(Qt::OtherFocusReason);
        else
            (*std::prev(at))->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (plain(key, {Qt::Key_Return, Qt::Key_Enter})) {
        // The click can make its listener rebuild the suggestions, so neither the button nor the
        // iterator is used after it.
        suggestion->click();
        return true;
    }
    if (plain(key, {Qt::Key_Escape})) {
        close_();
        return true;
    }
    return false;
}

} // namespace orrindel
