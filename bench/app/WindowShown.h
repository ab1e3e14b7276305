#pragma once

// Times a program's start on an X display as the server sees it, the same way for any program,
// ours or not: from the start of the process to the first top-level window it maps, to the first
// title of one of its windows that contains a given text, and to a line it writes on its output.

#include <optional>
#include <string>
#include <vector>

namespace orrindel::bench {

struct WindowTimes {
    double mappedMs = 0;            // its first top-level window was mapped
    std::optional<double> titledMs; // one of its windows first had the awaited title
    std::optional<double> saidMs;   // it wrote the awaited line
};

struct WindowRun {
    std::vector<std::string> arguments; // the program and its arguments, found on PATH
    std::string input;                  // written to its standard input, which is then closed
    std::string awaitedTitle;           // empty: no title is awaited
    std::string awaitedLine;            // a line on its standard output; empty: none is awaited
};

// Starts the program on $DISPLAY, waits at most a minute for its window (and title and line),
// then ends it. Nothing when the display can't be opened, the program didn't start, or no window
// came.
std::optional<WindowTimes> timeWindowShown(const WindowRun& run);

} // namespace orrindel::bench
