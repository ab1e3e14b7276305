#pragma once

#include <thread>

namespace orrindel {

// Reads the system's font configuration (fontconfig parses its configuration files and maps its
// caches, some 6 ms) on a thread of its own from the start of the process, while Qt starts, so
// that the font database Qt fills when the first window measures text finds it read. fontconfig
// keeps one configuration for the process and loads it safely from any thread; should Qt ask
// before it is read, Qt reads it as before. The thread is joined when the returned one goes.
std::jthread startFontConfigWarmUp();

} // namespace orrindel
