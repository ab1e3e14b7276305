#pragma once

class QWidget;

namespace orrindel::kit {

// Puts a faint accent-coloured gradient behind the top 90 pixels of the view's content (4 % in
// light appearance, 7 % in dark, fading to nothing). It is painted, not a widget, so assistive
// technology never meets it.
void contentWash(QWidget* view);

inline constexpr int kContentWashHeight = 90;

} // namespace orrindel::kit
