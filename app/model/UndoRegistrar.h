#pragma once

#include <functional>
#include <string>

namespace orrindel {

// The window's undo stack as the model uses it: one undoable action at a time, replaced by the
// next. The main window adapts it to its QUndoStack.
class UndoRegistrar {
  public:
    virtual ~UndoRegistrar() = default;

    // Forgets every action the model registered.
    virtual void removeAllActions() = 0;
    // Registers one undoable action under its menu name ("Delete API_KEY").
    virtual void registerUndo(const std::string& actionName, std::function<void()> undo) = 0;
};

} // namespace orrindel
