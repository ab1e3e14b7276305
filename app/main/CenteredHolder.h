#pragma once

class QWidget;

namespace orrindel {

// A plain widget that keeps `content` at its natural height, centred in whatever height the
// holder gets (a column's placeholder sits in the middle, not spread over the column).
QWidget* centeredHolder(QWidget* content);

} // namespace orrindel
