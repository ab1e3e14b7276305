#pragma once

// Qt's headers first: moc can't parse the standard library's concepts on their own.
#include <QWidget>

#include "app/editor/TagEntry.h"

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace orrindel {

class DangerLabel;
class FlowLayout;
class TagSuggestionKeys;

namespace kit {
class Chip;
class FieldBox;
} // namespace kit

// The editor of a secret's tags: removable chips, a borderless field where a tag is typed (Return
// or a comma adds it), the matching tags in use as buttons, and the tag rule's hint. The tags, the
// typed text and the message belong to the caller: it hands them in with setEntry and hears every
// change the user makes through `edited`. The suggestions follow the field in the Tab order and
// take the keys of a completer (TagSuggestionKeys); Escape closes them until the typed text
// changes.
class TagField : public QWidget {
    Q_OBJECT
  public:
    explicit TagField(QWidget* parent = nullptr);

    const TagEntry& entry() const { return entry_; }
    void setEntry(const TagEntry& entry);
    void setSuggestions(std::vector<std::string> suggestions);

    QLineEdit* inputField() const { return input_; }
    kit::FieldBox* box() const { return box_; }
    std::vector<kit::Chip*> chips() const;
    std::vector<QPushButton*> suggestionButtons() const;
    // Whether the suggestions show (there are some, and Escape did not close them).
    bool suggestionsOpen() const;
    DangerLabel* errorLabel() const { return error_; }

  signals:
    void edited(const orrindel::TagEntry& entry);

  private:
    void change(TagEntry entry);
    void refresh();
    void orderRemoveButtons();
    void orderSuggestions();
    void closeSuggestions();

    TagEntry entry_;
    std::vector<std::string> suggestions_;
    // What the chip and suggestion rows show now, so they are rebuilt only when that changes.
    std::vector<std::string> shownTags_;
    std::vector<std::string> shownSuggestions_;
    bool builtOnce_ = false;
    // The typed text for which Escape closed the suggestions.
    std::optional<std::string> closedFor_;

    QWidget* chipRow_;
    FlowLayout* chipFlow_;
    QLineEdit* input_;
    kit::FieldBox* box_;
    QWidget* suggestionRow_;
    FlowLayout* suggestionFlow_;
    DangerLabel* error_;
    TagSuggestionKeys* keys_;
};

} // namespace orrindel
