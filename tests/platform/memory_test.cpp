// Free memory goes back to the system: blocks a thread freed stay resident in its arena until
// they are given back.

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

}  // namespace
}  // namespace tavrilo
