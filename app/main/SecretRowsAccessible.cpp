/*
 * Adds a "Copy Name" action to a list view's rows for assistive tools, by wrapping the interfaces
 * Qt makes. offerCopyNameOnRows() leaves an offer on the list, and the factory wraps lists that
 * carry one. ListAccessible passes calls on to Qt's interface but hands out its own rows; a
 * RowAccessible in turn asks Qt's row for nearly everything and adds the action. Triggering it
 * leads back through the list to the offer, whose function gets the row number.
 */
#include "app/main/SecretRowsAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QListView>
#include <QPointer>

#include <map>
#include <memory>
#include <utility>

namespace orrindel {

namespace {

const QString kCopyName = QStringLiteral("Copy Name");

// Kept on the list: what "Copy Name" does, and whether Qt's own interface is being made.
class CopyNameOffer : public QObject {
  public:
    // Being the list's child, the offer is deleted along with it.
    CopyNameOffer(std::function<void(int)> copy, QListView* list)
        : QObject(list), copy(std::move(copy)) {}
    std::function<void(int)> copy;
    bool makingQtsOwn = false;
};

CopyNameOffer* offerOn(QObject* object) {
    if (!object)
        return nullptr;
    // The class has no Q_OBJECT, so findChild() could not tell it from other children;
    // dynamic_cast can.
    for (QObject* child : object->children())
        if (auto* offer = dynamic_cast<CopyNameOffer*>(child))
            return offer;
    return nullptr;
}

class ListAccessible;

// One row: Qt's own row, asked afresh at every call, with "Copy Name" added to its actions.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    RowAccessible(ListAccessible* list, int row) : list_(list), row_(row) {}

    bool isValid() const override {
        QAccessibleInterface* own = qtsOwn();
        return own && own->isValid();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->window() : nullptr;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->relations(match)
                   : QList<QPair<QAccessibleInterface*, QAccessible::Relation>>();
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->text(kind) : QString();
    }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (QAccessibleInterface* own = qtsOwn())
            own->setText(kind, text);
    }
    QRect rect() const override {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->rect() : QRect();
    }
    QAccessible::Role role() const override {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->role() : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessibleInterface* own = qtsOwn();
        if (own)
            return own->state();
        // The row lies past the end or the list is gone; the invisible state says so.
        QAccessible::State gone;
        gone.invisible = true;
        return gone;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast is needed: the caller receives a void pointer and reads it as the action
        // interface, which lies at another address than the object's first base.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        QAccessibleInterface* own = qtsOwn();
        return own ? own->interface_cast(type) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (QAccessibleActionInterface* own = qtsOwnActions())
            names = own->actionNames();
        // Listed after Qt's own actions, and left out when the row isn't there.
        if (isValid())
            names << kCopyName;
        return names;
    }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override {
        QAccessibleActionInterface* own = qtsOwnActions();
        return own && name != kCopyName ? own->keyBindingsForAction(name) : QStringList();
    }

  private:
    QAccessibleInterface* qtsOwn() const;
    QAccessibleActionInterface* qtsOwnActions() const {
        QAccessibleInterface* own = qtsOwn();
        return own ? own->actionInterface() : nullptr;
    }

    ListAccessible* list_;
    int row_;
};

// The list: Qt's own interface for it, whose rows are handed out as RowAccessible.
class ListAccessible : public QAccessibleInterface {
  public:
    // Takes over qtsOwn, which the destructor deletes.
    ListAccessible(QListView* view, QAccessibleInterface* qtsOwn) : view_(view), own_(qtsOwn) {}
    ~ListAccessible() override {
        // The interfaces are deleted by id, through QAccessible, so that its registry forgets them
        // too. A plain delete would leave ids there that lead to freed objects.
        for (auto& [row, wrapped] : rows_)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(wrapped));
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(own_));
    }

    QAccessibleInterface* qtsOwn() const { return own_; }
    CopyNameOffer* offer() const { return offerOn(view_.data()); }

    bool isValid() const override { return view_ && own_->isValid(); }
    QObject* object() const override { return view_.data(); }
    QWindow* window() const override { return own_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return own_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return ours(own_->focusChild()); }
    QAccessibleInterface* childAt(int x, int y) const override { return ours(own_->childAt(x, y)); }
    QAccessibleInterface* parent() const override { return own_->parent(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A wrapper is made when its row is first asked for and then kept, so the same index gives
        // the same object, which indexOfChild() counts on. It stands for a row number, not for a
        // secret: when the list shrinks from 8 rows to 5, the wrapper for row 7 reports itself
        // invalid, and it works again once the list has grown.
        auto& wrapped = rows_[index];
        if (!wrapped)
            wrapped = new RowAccessible(const_cast<ListAccessible*>(this), index);
        return wrapped;
    }
    int childCount() const override { return own_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Qt's interface doesn't know the wrappers, so they are looked up here first; one past the
        // present end gives -1.
        for (const auto& [row, wrapped] : rows_)
            if (wrapped == child)
                return row < childCount() ? row : -1;
        return own_->indexOfChild(child);
    }
    QString text(QAccessible::Text kind) const override { return own_->text(kind); }
    void setText(QAccessible::Text kind, const QString& text) override {
        own_->setText(kind, text);
    }
    QRect rect() const override { return own_->rect(); }
    QAccessible::Role role() const override { return own_->role(); }
    QAccessible::State state() const override { return own_->state(); }
    // The table and selection interfaces, and any other, are Qt's own.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return own_->interface_cast(type);
    }

  private:
    // Our row in place of Qt's own.
    QAccessibleInterface* ours(QAccessibleInterface* own) const {
        if (!own)
            return nullptr;
        // An interface that is not among the list's children is handed back as it is.
        const int index = own_->indexOfChild(own);
        return index >= 0 ? child(index) : own;
    }

    QPointer<QListView> view_;
    QAccessibleInterface* own_;
    mutable std::map<int, QAccessibleInterface*> rows_;
};

QAccessibleInterface* RowAccessible::parent() const {
    return list_;
}

QAccessibleInterface* RowAccessible::qtsOwn() const {
    // The list's validity comes first, since it covers a view already destroyed. No pointer to
    // Qt's row is kept, because Qt may drop its row interfaces when the model changes.
    if (!list_->isValid() || row_ >= list_->childCount())
        return nullptr;
    return list_->qtsOwn()->child(row_);
}

void RowAccessible::doAction(const QString& name) {
    // This name is dealt with here and not passed on to Qt's row, even when the offer or the row
    // is gone.
    if (name == kCopyName) {
        if (CopyNameOffer* offer = list_->offer(); offer && isValid())
            offer->copy(row_);
        return;
    }
    if (QAccessibleActionInterface* own = qtsOwnActions())
        own->doAction(name);
}

QAccessibleInterface* makeListAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("QListView"))
        return nullptr;
    // A list view without an offer gets null here and so keeps Qt's own interface.
    CopyNameOffer* offer = offerOn(object);
    if (!offer || offer->makingQtsOwn)
        return nullptr;
    // Asked again while this runs, the factory steps aside and Qt makes its own interface.
    offer->makingQtsOwn = true;
    // The query runs through the factories again, this one included, and the flag makes that inner
    // call return null. Without it the two would call each other without end.
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(object);
    offer->makingQtsOwn = false;
    if (!own)
        return nullptr;
    return new ListAccessible(static_cast<QListView*>(object), own);
}

} // namespace

void offerCopyNameOnRows(QListView* list, std::function<void(int row)> copyName) {
    // Factories are the accessibility framework's own registry: this one is added once.
    static const bool installed = [] {
        QAccessible::installFactory(makeListAccessible);
        return true;
    }();
    (void)installed;
    // The offer has to be on the list before the list's interface is first asked for, as Qt keeps
    // the interface it has made. A second offer on the same list has no effect, since offerOn()
    // returns the first it finds.
    new CopyNameOffer(std::move(copyName), list);
}

} // namespace orrindel
