#include "kit/DocumentAccessible.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>

namespace orrindel::kit {

namespace {

constexpr char kReadAsDocument[] = "orrindelReadAsDocument";

class DocumentAccessible : public QAccessibleWidget {
  public:
    explicit DocumentAccessible(QWidget* area) : QAccessibleWidget(area, QAccessible::Document) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
};

// Asked under the area's most derived class name first, before Qt's own description of it.
QAccessibleInterface* documentFactory(const QString&, QObject* object) {
    if (!object || !object->property(kReadAsDocument).toBool())
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new DocumentAccessible(area) : nullptr;
}

} // namespace

void readAsDocument(QAbstractScrollArea* area) {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(documentFactory);
    area->setProperty(kReadAsDocument, true);
}

} // namespace orrindel::kit
