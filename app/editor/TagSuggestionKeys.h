#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QAbstractButton;
class QEvent;
class QLineEdit;

namespace orrindel {

// The keys of the tag field's suggestions, as the desktop's completers take them: Down in the
// field moves the focus into the suggestions while they show, Down and Up walk them (Up from the
// first goes back to the field), Return or Enter takes the one with the focus, and Escape closes
// them with the focus back in the field. While they show, Escape, Return and Enter are theirs, not
// the window's. A screen reader follows the focus onto each suggestion by its name.
class TagSuggestionKeys : public QObject {
  public:
    // `shown`: the suggestions on screen now, in their order; `close`: hides them.
    TagSuggestionKeys(QLineEdit* field, std::function<std::vector<QAbstractButton*>()> shown,
                      std::function<void()> close, QObject* parent);

    // Takes the keys of a new suggestion.
    void watch(QAbstractButton* suggestion);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool fieldKey(QEvent* event);
    bool suggestionKey(QAbstractButton* suggestion, QEvent* event);

    QLineEdit* field_;
    std::function<std::vector<QAbstractButton*>()> shown_;
    std::function<void()> close_;
};

} // namespace orrindel
