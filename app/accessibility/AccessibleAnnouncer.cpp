/*
 * Speaks a text by making one accessible object with the notification role appear and vanish.
 * announce() stores the text and sends a show event, and a zero-delay timer then has withdraw()
 * send the matching hide event. The same Notice, registered with Qt's accessibility cache on
 * construction, serves all announcements.
 */
#include "app/accessibility/AccessibleAnnouncer.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace orrindel {

class AccessibleAnnouncer::Notice : public QAccessibleObject {
  public:
    explicit Notice(QObject* anchor) : QAccessibleObject(anchor) {}

    QAccessibleInterface* parent() const override {
        if (QWidget* window = QApplication::activeWindow())
            return QAccessible::queryAccessibleInterface(window);
        return QAccessible::queryAccessibleInterface(qApp);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? text_ : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !shown_;
        return state;
    }

    void show(const QString& text) {
        // Text and state change before the event goes out, so a client that queries the notice on
        // hearing the event reads the new values.
        text_ = text;
        shown_ = true;
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    void hide() {
        shown_ = false;
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }

  private:
    QString text_;
    bool shown_ = false;
};

AccessibleAnnouncer::AccessibleAnnouncer()
    : anchor_(std::make_unique<QObject>()), notice_(new Notice(anchor_.get())),
      id_(QAccessible::registerAccessibleInterface(notice_)) {}

AccessibleAnnouncer::~AccessibleAnnouncer() {
    // Deletes notice_ as well, so nothing else may delete it. anchor_ still lives here, since
    // members end after this body.
    QAccessible::deleteAccessibleInterface(id_);
}

void AccessibleAnnouncer::announce(const std::string& text) {
    notice_->show(QString::fromStdString(text));
    // A second text before the timer fires is shown at once and shares the withdrawal already
    // queued: two shows, one hide.
    if (withdrawalPending_)
        return;
    withdrawalPending_ = true;
    // With anchor_ as its context the timer is dropped when anchor_ ends, so the lambda can't run
    // on a destroyed announcer.
    QTimer::singleShot(0, anchor_.get(), [this] { withdraw(); });
}

void AccessibleAnnouncer::withdraw() {
    withdrawalPending_ = false;
    notice_->hide();
}

} // namespace orrindel
