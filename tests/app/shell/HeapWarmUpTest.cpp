/*
 * Checks that HeapWarmUp brings heap pages into memory ahead of use and leaves alone what is
 * written meanwhile. Each test destroys the warm-up by ending a scope before it measures or
 * compares, and skips where the heap or the kernel can't support it.
 */
#include "app/shell/HeapWarmUp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#include <vector>

namespace orrindel {
namespace {

// Counts the calling thread alone, so faults taken by another thread while it fills pages don't
// show up in the result.
long faultsOnThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The warm-up needs glibc's heap and a kernel that fills page tables on request.
bool warmUpPossible() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
    return false;
#else
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    // A kernel that doesn't know this advice returns an error, so one page is enough to find out.
    const bool known = madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(page, 4096);
    return known;
#endif
}

TEST(HeapWarmUpTest, AWindowsImageIsWrittenWithoutAFaultOnTheMainThread) {
    if (!warmUpPossible())
        GTEST_SKIP() << "no glibc heap or no MADV_POPULATE_WRITE here";
    std::size_t warmed = 0;
    {
        HeapWarmUp warmUp(std::size_t{4} << 20);
        warmed = warmUp.warming();
    }
    ASSERT_GE(warmed, std::size_t{4} << 20);

    // 1040 x 680 pixels of four bytes: without the warm-up about 690 faults on this thread.
    const std::size_t image = std::size_t{1040} * 680 * 4;
    // The image is 2,828,800 bytes, about 691 pages of 4096, and fits within the 4 MiB warmed
    // above.
    const long before = faultsOnThisThread();
    auto* pixels = static_cast<unsigned char*>(std::malloc(image));
    ASSERT_NE(pixels, nullptr);
    std::memset(pixels, 0x5a, image);
    const long faults = faultsOnThisThread() - before;
    std::free(pixels);
    EXPECT_LT(faults, 16);
}

TEST(HeapWarmUpTest, WhatTheMainThreadWritesMeanwhileStays) {
    if (!warmUpPossible())
        GTEST_SKIP() << "no glibc heap or no MADV_POPULATE_WRITE here";
    std::vector<unsigned char*> blocks;
    {
        HeapWarmUp warmUp(std::size_t{8} << 20);
        ASSERT_GT(warmUp.warming(), std::size_t{0});
        // Written while the thread fills the same pages.
        for (int i = 0; i < 2000; ++i) {
            auto* block = static_cast<unsigned char*>(std::malloc(2048));
            // The values run from 1 to 251 and are never zero, so a page emptied by the filling
            // would show. Neighbouring blocks differ; block 251 starts again at 1.
            std::memset(block, i % 251 + 1, 2048);
            blocks.push_back(block);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const unsigned char expected = static_cast<unsigned char>(i % 251 + 1);
        // Steps of 97 sample 22 bytes spread over each block.
        for (std::size_t at = 0; at < 2048; at += 97)
            ASSERT_EQ(blocks[i][at], expected) << "block " << i << " byte " << at;
        std::free(blocks[i]);
    }
}

} // namespace
} // namespace orrindel
