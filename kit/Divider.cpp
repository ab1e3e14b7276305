#include "kit/Divider.h"

#include <QAccessibleWidget>

namespace orrindel::kit {
namespace {

QAccessibleInterface* dividerFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(Divider::staticMetaObject.className()) || !object)
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
}

} // namespace

Divider::Divider(QWidget* parent) : QFrame(parent) {
    // Before a screen reader first asks about it; Qt keeps a factory once.
    QAccessible::installFactory(dividerFactory);
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    setForegroundRole(QPalette::Mid);
}

} // namespace orrindel::kit
