#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace orrindel {

// An action that a part of a window offers to the menus: the secret editor offers saving,
// revealing and editing for its whole window, the secret list offers deleting and copying the
// selected names (Edit ▸ Copy) and selecting all its rows (Edit ▸ Select All) while it has the
// keyboard focus. The menus call what the frontmost
// window offers now and never keep it.
class FocusedValue : public QObject {
    Q_OBJECT

  public:
    enum class Name { saveSecret, revealSecret, editSecret, deleteSelectedSecret, copy, selectAll };
    enum class Scope {
        // Offered while the publisher is in the active window.
        window,
        // Offered while the publisher or a widget inside it has the focus, as the commands see
        // it (CommandFocus): also while a menu opened from the keyboard holds it.
        focus,
    };

    // Owned by `publisher`. An empty action offers nothing.
    FocusedValue(Name name, Scope scope, QWidget* publisher, std::function<void()> action = {});

    Name name() const { return name_; }
    void setAction(std::function<void()> action);
    const std::function<void()>& action() const { return action_; }
    // Whether the editor shows the value now (the reveal command only).
    bool isRevealed() const { return revealed_; }
    void setRevealed(bool revealed);

    // What the active window offers under the name now; null for nothing.
    static FocusedValue* current(Name name);

  signals:
    void changed();

  private:
    bool offeredNow() const;

    Name name_;
    Scope scope_;
    QWidget* publisher_;
    std::function<void()> action_;
    bool revealed_ = false;
};

} // namespace orrindel
