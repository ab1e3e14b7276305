/*
 * Puts a widget between two equal stretches in a column without margins, so spare height is split
 * evenly above and below.
 */
#include "app/main/CenteredHolder.h"

#include <QVBoxLayout>
#include <QWidget>

namespace orrindel {

QWidget* centeredHolder(QWidget* content) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);
    return holder;
}

} // namespace orrindel
