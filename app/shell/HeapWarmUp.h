#pragma once

#include <cstddef>
#include <thread>

namespace orrindel {

// Faults in the first megabytes of the main heap on a thread of its own while Qt starts.
// Every page the process touches for the first time costs a page fault, and under virtual
// machines these are dear: the widgets of the first window and the image its first paint draws
// into would otherwise take one on the main thread for every new page. The heap is grown by
// `bytes` at once and keeps them (freed memory is handed back to the system only above a
// threshold well past them), and blocks the size of a window's image come from the heap instead
// of a mapping of their own; all threads allocate from this one heap. Only the page tables are
// filled, and each page is read once: what the main thread has written meanwhile stays as it is.
// Make it once, early in the application's process; the thread is joined when the object goes.
class HeapWarmUp {
  public:
    static constexpr std::size_t defaultBytes = std::size_t{6} << 20;

    explicit HeapWarmUp(std::size_t bytes = defaultBytes);
    HeapWarmUp(const HeapWarmUp&) = delete;
    HeapWarmUp& operator=(const HeapWarmUp&) = delete;

    // How many bytes of fresh heap the thread fills in (none where the heap could not grow in
    // one piece, off glibc, and in builds with sanitizers, whose allocators are their own).
    std::size_t warming() const { return warming_; }

  private:
    std::size_t warming_ = 0;
    std::jthread thread_;
};

} // namespace orrindel
