#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace orrindel::testing {

// The button titled `choice` of the application-modal alert in front; none while no alert offering
// it is (an alert the awaited one opens over, or nothing yet).
inline QAbstractButton* choiceInFront(const QString& choice) {
    if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == choice)
                return button;
    return nullptr;
}

// Once an application-modal alert offering the button titled `choice` is in front, lets `look` at
// it, then answers it with that button. It may come a few turns of the event loop after whatever
// opens it, so it is looked for until a deadline as generous as the tests' others.
inline void lookAtAlertThenAnswer(std::function<void(QMessageBox*)> look, const QString& choice,
                                  QDeadlineTimer deadline = QDeadlineTimer(60'000)) {
    QTimer::singleShot(50, [look = std::move(look), choice, deadline] {
        auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // What is looked at is the alert as it shows.
        if (!choiceInFront(choice) || (look && !QTest::qWaitForWindowExposed(alert, 30'000))) {
            if (!deadline.hasExpired())
                lookAtAlertThenAnswer(look, choice, deadline);
            return;
        }
        if (look)
            look(alert);
        if (QAbstractButton* button = choiceInFront(choice))
            button->click();
    });
}

// Answers the next application-modal alert offering the button titled `choice` with it.
inline void answerAlertWith(const QString& choice) {
    lookAtAlertThenAnswer({}, choice);
}

} // namespace orrindel::testing
