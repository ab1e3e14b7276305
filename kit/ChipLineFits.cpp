#include "kit/ChipLineFits.h"

namespace orrindel::kit {

namespace {

// A list shows a few thousand rows at most; past this many different lists of items, the old
// fits go rather than grow without end.
constexpr qsizetype kMostKept = 4096;

} // namespace

const ChipLineLayout& ChipLineFits::fit(const QStringList& items, const QFont& font, int width) {
    if (width != width_ || font != font_ || fits_.size() >= kMostKept) {
        fits_.clear();
        font_ = font;
        width_ = width;
    }
    auto found = fits_.find(items);
    if (found == fits_.end())
        found = fits_.insert(items, ChipLineLayout::fit(items, font, width));
    return found.value();
}

} // namespace orrindel::kit
