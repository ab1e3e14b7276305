#pragma once

class QWidget;

namespace orrindel::kit {

enum class Tone { secondary, tertiary };

// Draws a label's text (or any widget's window text) at a weaker level of the foreground, and
// keeps it so when the appearance changes.
void setTone(QWidget* widget, Tone tone);

// The font of captions, subheadlines and titles, made from the widget's own font.
enum class TextStyle { caption, subheadline, body, title };
void setTextStyle(QWidget* widget, TextStyle style, int weight = -1);

} // namespace orrindel::kit
