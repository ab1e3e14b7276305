#pragma once

#include "kit/ChipLineLayout.h"

#include <QFont>
#include <QHash>
#include <QStringList>

namespace orrindel::kit {

// Chip lines fitted to one width in one font, kept by their items. The rows of a list share the
// width and the font, and fitting measures every chip's text, so each list of items is fitted
// once; another width or font fits them all afresh.
class ChipLineFits {
  public:
    // What ChipLineLayout::fit gives for these; valid until the next call.
    const ChipLineLayout& fit(const QStringList& items, const QFont& font, int width);

  private:
    QFont font_;
    int width_ = -1;
    QHash<QStringList, ChipLineLayout> fits_;
};

} // namespace orrindel::kit
