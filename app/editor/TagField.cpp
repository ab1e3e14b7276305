/*
 * Shows a TagEntry as chips, a text field, suggestion buttons and an error line, and turns what
 * the user does into a new entry. Each user action copies entry_, applies one TagEntry method to
 * the copy and passes it to change, which stores it, redraws through refresh and emits edited. A
 * new entry or suggestion list from the caller goes through refresh too, but emits nothing.
 * refresh brings the widgets in line with entry_, so entry_ must be assigned before it runs.
 */
#include "app/editor/TagField.h"

#include "app/editor/DangerLabel.h"
#include "app/editor/FlowLayout.h"
#include "app/editor/TagSuggestionKeys.h"
#include "app/model/ShownText.h"
#include "kit/Chip.h"
#include "kit/CorvoButtonStyle.h"
#include "kit/FieldBox.h"
#include "kit/PlainWidgetAccessible.h"
#include "kit/TextTone.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrindel {

TagField::TagField(QWidget* parent)
    : QWidget(parent), chipRow_(new QWidget), chipFlow_(new FlowLayout(4, 4, chipRow_)),
      input_(new QLineEdit), box_(nullptr), suggestionRow_(new QWidget),
      suggestionFlow_(new FlowLayout(8, 4, suggestionRow_)), error_(new DangerLabel),
      keys_(new TagSuggestionKeys(
          input_,
          [this] {
              // Read anew at each key, since refresh replaces the buttons. Escape hides the row
              // but leaves its buttons in the layout, so an open row is checked first.
              std::vector<QAbstractButton*> shown;
              if (suggestionsOpen())
                  for (QPushButton* button : suggestionButtons())
                      shown.push_back(button);
              return shown;
          },
          [this] { closeSuggestions(); }, this)) {
    kit::installPlainWidgetAccessibility();
    input_->setPlaceholderText(QStringLiteral("Add tag…"));
    input_->setAccessibleName(QStringLiteral("Tags"));
    input_->setFrame(false);

    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(4);
    innerLayout->addWidget(chipRow_);
    innerLayout->addWidget(input_);
    inner->setFocusProxy(input_);
    box_ = new kit::FieldBox(inner, kit::FieldBox::fieldInsets());
    // The box watches its own child for focus; here the focus sits one level deeper.
    connect(qApp, &QApplication::focusChanged, box_, [this] { box_->update(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(box_);
    layout->addWidget(suggestionRow_);
    layout->addWidget(error_);
    setFocusProxy(input_);

    connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // refresh writes entry_.input into the field, which fires this signal again. The
        // comparison stops that echo from becoming another edit.
        if (text.toStdString() == entry_.input)
            return;
        TagEntry next = entry_;
        next.setInput(text.toStdString());
        change(std::move(next));
    });
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        TagEntry next = entry_;
        next.commit();
        change(std::move(next));
    });
    refresh();
}

void TagField::setEntry(const TagEntry& entry) {
    // An equal entry does nothing, so a caller can hand back the one it just got from edited.
    if (entry == entry_)
        return;
    entry_ = entry;
    refresh();
}

void TagField::setSuggestions(std::vector<std::string> suggestions) {
    if (suggestions == suggestions_)
        return;
    suggestions_ = std::move(suggestions);
    refresh();
}

std::vector<kit::Chip*> TagField::chips() const {
    std::vector<kit::Chip*> chips;
    for (int i = 0; i < chipFlow_->count(); ++i)
        if (auto* chip = qobject_cast<kit::Chip*>(chipFlow_->itemAt(i)->widget()))
            chips.push_back(chip);
    return chips;
}

bool TagField::suggestionsOpen() const {
    // Asks whether the row itself was hidden, not whether it is on screen, so the answer holds
    // before the window is shown too.
    return !suggestionRow_->isHidden();
}

std::vector<QPushButton*> TagField::suggestionButtons() const {
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < suggestionFlow_->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(suggestionFlow_->itemAt(i)->widget()))
            buttons.push_back(button);
    return buttons;
}

void TagField::change(TagEntry entry) {
    // With "work" refused and still in the field, another comma gives "work," and setInput turns
    // it back into the same entry with the same hint. Nothing is emitted, but the field's text
    // must be put right.
    if (entry == entry_) {
        // The field may still hold the comma that was taken away.
        refresh();
        return;
    }
    entry_ = std::move(entry);
    refresh();
    emit edited(entry_);
}

void TagField::orderRemoveButtons() {
    // The chips' remove buttons come where the chips are: just before the field, in chip order,
    // not at the end of the window where new widgets join the Tab order.
    const auto isStop = [this](QWidget* widget) {
        if ((widget->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            return false;
        // The chips being replaced are hidden until they are deleted.
        return !isAncestorOf(widget) || widget->isVisibleTo(this);
    };
    // Walks back from the field to the nearest real Tab stop. Coming round to the field again
    // means there is no other stop, and the loop ends there.
    QWidget* before = input_->previousInFocusChain();
    while (before != input_ && !isStop(before))
        before = before->previousInFocusChain();
    for (kit::Chip* chip : chips()) {
        QWidget* remove = chip->removeButton();
        if (!remove)
            continue;
        // With no stop before the field, the first button is put in place by moving the field
        // behind it. Later buttons then line up behind that one.
        if (before == input_)
            QWidget::setTabOrder(remove, input_);
        else
            QWidget::setTabOrder(before, remove);
        before = remove;
    }
    // Closes the chain: the field comes after the last remove button, or after the stop found
    // above when there are no chips.
    if (before != input_)
        QWidget::setTabOrder(before, input_);
}

void TagField::orderSuggestions() {
    // Right after the field, where the keyboard is when they appear.
    QWidget* before = input_;
    for (QPushButton* button : suggestionButtons()) {
        QWidget::setTabOrder(before, button);
        before = button;
    }
}

void TagField::closeSuggestions() {
    // The focus moves before refresh hides the row. Hiding the focused button first would make Qt
    // pick the next widget in the Tab order instead.
    if (suggestionRow_->isAncestorOf(QApplication::focusWidget()))
        input_->setFocus(Qt::OtherFocusReason);
    // Remembers the text rather than a flag. Closed at "wo", the row stays closed for "wo" and can
    // open again at "wor".
    closedFor_ = entry_.input;
    refresh();
}

void TagField::refresh() {
    const QString input = QString::fromStdString(entry_.input);
    // Written only when different, because setText moves the cursor to the end and drops the undo
    // history, which would disturb typing in the middle of the text.
    if (input_->text() != input)
        input_->setText(input);

    // On the first call both lists may be empty and so equal. builtOnce_ forces the pass, which
    // hides the empty chip row.
    if (!builtOnce_ || shownTags_ != entry_.tags) {
        chipFlow_->clear();
        for (const auto& tag : entry_.tags) {
            // The tag is captured by value: the loop's reference points into entry_.tags, which
            // change replaces when the chip is removed.
            auto* chip = new kit::Chip(shownQText(tag), false, [this, tag] {
                TagEntry next = entry_;
                next.remove(tag);
                change(std::move(next));
            });
            chipFlow_->addWidget(chip);
        }
        orderRemoveButtons();
        // orderRemoveButtons can move the field within the Tab order without its suggestions, so
        // they are placed behind it again.
        orderSuggestions();
        shownTags_ = entry_.tags;
        chipRow_->setVisible(!entry_.tags.empty());
    }

    // Worked out at each refresh, as it depends on the typed text, the caller's suggestions and
    // the tags: adding "work" also takes "work" out of the matches.
    const auto matches = TagEntry::matchingSuggestions(entry_.input, suggestions_, entry_.tags);
    if (!builtOnce_ || matches != shownSuggestions_) {
        suggestionFlow_->clear();
        for (const auto& suggestion : matches) {
            // Shown as its chip would show it; an ampersand stays one rather than a mnemonic.
            auto* button = kit::CorvoButtonStyle::make(
                shownQText(suggestion).replace(QChar('&'), QStringLiteral("&&")),
                kit::CorvoButtonStyle::Role::tertiary);
            kit::setTextStyle(button, kit::TextStyle::caption);
            // A Tab stop, but a click leaves the focus in the field, ready for the next tag.
            button->setFocusPolicy(Qt::TabFocus);
            keys_->watch(button);
            // The focus moves first, since change rebuilds the row this button is in. The
            // suggestion is captured by value because the list it comes from ends with this call
            // of refresh.
            connect(button, &QPushButton::clicked, this, [this, button, suggestion] {
                // The suggestion goes once taken; the keyboard goes back to the field.
                if (button->hasFocus())
                    input_->setFocus(Qt::OtherFocusReason);
                TagEntry next = entry_;
                next.choose(suggestion);
                change(std::move(next));
            });
            suggestionFlow_->addWidget(button);
        }
        shownSuggestions_ = matches;
        orderSuggestions();
    }
    // Must come before the visibility below, so that the first changed character already shows the
    // row again.
    if (closedFor_ && *closedFor_ != entry_.input)
        closedFor_.reset();
    suggestionRow_->setVisible(!matches.empty() && !closedFor_);
    builtOnce_ = true;
    error_->show(entry_.error ? QString::fromStdString(*entry_.error) : QString());
}

} // namespace orrindel
