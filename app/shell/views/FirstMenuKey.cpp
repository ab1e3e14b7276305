#include "app/shell/views/FirstMenuKey.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>

namespace orrindel {

void openFirstMenu(QMenuBar& bar) {
    const QList<QAction*> titles = bar.actions();
    if (titles.isEmpty())
        return;
    QAction* first = titles.constFirst();
    const QKeySequence letter = QKeySequence::mnemonic(first->text());
    QWidget* focused = QApplication::focusWidget();
    if (!letter.isEmpty() && focused != &bar) {
        // Sent, a press is offered to the shortcuts first, as a typed one is: the menu bar's own
        // takes it.
        const QKeyCombination combination = letter[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QCoreApplication::sendEvent(focused ? focused : bar.window(), &press);
        if (bar.activeAction() == first)
            return;
    }
    bar.setActiveAction(first);
}

} // namespace orrindel
