#pragma once

#include <thread>

namespace orrindel {

// Loads what the first paint of any window needs and the main thread would otherwise load on
// its own: the font database (fontconfig reads its whole configuration) and the image format
// plugins (Qt loads all of them to read its first image). It runs on a thread of its own while
// the main thread builds the application and its first window; both are thread-safe in Qt, and
// whichever thread comes first does the work. Start it once the QApplication exists, and let the
// returned thread (which joins when it goes) go before the QApplication does.
std::jthread startPaintWarmUp();

} // namespace orrindel
