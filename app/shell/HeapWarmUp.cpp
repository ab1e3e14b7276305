#include "app/shell/HeapWarmUp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orrindel {

namespace {

// The address space's lock is let go between steps, so that the main thread's own mappings
// (libraries, plugins) never wait for the whole fill.
constexpr std::size_t step = std::size_t{256} << 10;

// A window's first image (1040 x 680 at four bytes a pixel is 2.8 MB) comes from the heap.
constexpr int mappedFrom = 4 << 20;

// glibc's default: the heap grows by what is asked and this much more.
constexpr int defaultTopPad = 128 << 10;

// glibc's largest threshold: while the heap is grown, the one block asked for comes from it.
constexpr int growingMappedFrom = 32 << 20;

// One load of the byte at `address` by the processor, its value thrown away: the page is
// touched without the program reading what the main thread may be writing there.
void touch(std::uintptr_t address) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned char value;
    asm volatile("movb (%1), %0" : "=q"(value) : "r"(address));
#elif defined(__aarch64__)
    unsigned value;
    asm volatile("ldrb %w0, [%1]" : "=r"(value) : "r"(address));
#else
    (void)address;
#endif
}

void fill(std::uintptr_t from, std::uintptr_t to, std::uintptr_t page) {
    for (std::uintptr_t at = from; at < to; at += step) {
        const std::size_t length = std::min<std::uintptr_t>(step, to - at);
        // Kernels before 5.14 don't know the request: the main thread then faults as before.
        if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0)
            return;
        // The request fills the kernel's page tables only; a virtual machine may map each page
        // for the process only when the process first touches it, which costs the main thread
        // as much again. One touch of each page from here does that; nothing is ever written.
        for (std::uintptr_t address = at; address < at + length; address += page)
            touch(address);
    }
}

} // namespace

HeapWarmUp::HeapWarmUp(std::size_t bytes) {
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 33) && !defined(__SANITIZE_ADDRESS__) &&               \
    !defined(__SANITIZE_THREAD__)
    const int pad = static_cast<int>(std::min<std::size_t>(bytes, growingMappedFrom / 2));
    // One heap for every thread: the threads that warm things up while Qt starts then allocate
    // from the filled pages too, instead of each faulting in an arena of its own. The
    // application's threads are few and allocate little, and each keeps a cache of small blocks.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, std::max(pad, mappedFrom) * 2);
    mallopt(M_MMAP_THRESHOLD, growingMappedFrom);
    mallopt(M_TOP_PAD, pad);
    // A block larger than the heap's free top makes the heap grow by it and the pad; freed at
    // once, both stay with the heap as its free top, for the blocks that come next.
    if (const std::size_t top = mallinfo2().keepcost; top < static_cast<std::size_t>(pad)) {
        void* volatile block = std::malloc(top + step);
        std::free(block);
    }
    mallopt(M_TOP_PAD, defaultTopPad);
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    // The free top ends where the heap does. Filling page tables never changes what memory
    // holds, so a wrong guess would cost time only.
    const std::size_t top = mallinfo2().keepcost;
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (top < step || top > end)
        return;
    const std::uintptr_t from = (end - top + page - 1) & ~(page - 1);
    warming_ = end - from;
    thread_ = std::jthread(fill, from, end, page);
#else
    (void)bytes;
#endif
}

} // namespace orrindel
