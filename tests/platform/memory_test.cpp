// Free memory goes back to the system: blocks a thread freed stay resident in its arena until
// they are given back, and large blocks leave as they are freed.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/memory.h"
#include "tests/support/process_status.h"

namespace tavrilo {
namespace {

TEST(Memory, WhatAThreadFreedLeavesTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#else
    ASSERT_GT(test::ProcessStatus("VmRSS"), 0) << "no /proc/self/status";
    // 64 MiB in blocks too small to be mapped on their own, written so that they are resident,
    // all freed but the last (which keeps the arena's top from shrinking by itself).
    void* last = nullptr;
    std::thread([&] {
        std::vector<char*> blocks;
        for (int i = 0; i < 640; ++i) {
            blocks.push_back(new char[100 * 1024]);
            std::fill_n(blocks.back(), 100 * 1024, static_cast<char>(i));
        }
        last = blocks.back();
        blocks.pop_back();
        for (char* b : blocks) {
            delete[] b;
        }
    }).join();
    const long before = test::ProcessStatus("VmRSS");
    ReturnFreeMemory();
    const long after = test::ProcessStatus("VmRSS");
    delete[] static_cast<char*>(last);
    EXPECT_LT(after, before - 32 * 1024) << before << " KiB -> " << after << " KiB";
#endif
}

TEST(Memory, LargeBlocksLeaveTheProcessAsTheyAreFreed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring an allocator of their own";
#else
    ASSERT_GT(test::ProcessStatus("VmRSS"), 0) << "no /proc/self/status";
    ReturnLargeBlocksWhenFreed();
    long before = 0, after = 0;
    std::vector<char*> kept;
    std::thread([&] {
        // A picture-sized block freed first: the allocator would take later blocks up to that
        // size from its arena. (Written and freed through the list, so that the compiler does
        // not leave the pair out.)
        std::vector<char*> large{new char[4 << 20]};
        large[0][0] = 1;
        delete[] large[0];
        large.clear();
        // 48 MiB in 1 MiB blocks, each followed by a small block that stays.
        for (int i = 0; i < 48; ++i) {
            large.push_back(new char[1 << 20]);
            std::fill_n(large.back(), 1 << 20, static_cast<char>(i));
            kept.push_back(new char[64]);
        }
        before = test::ProcessStatus("VmRSS");
        for (char* b : large) {
            delete[] b;
        }
        after = test::ProcessStatus("VmRSS");
    }).join();
    for (char* b : kept) {
        delete[] b;
    }
    EXPECT_LT(after, before - 32 * 1024) << before << " KiB -> " << after << " KiB";
#endif
}

}  // namespace
}  // namespace tavrilo
