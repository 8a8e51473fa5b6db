/*
 * Guards up to 4096 address ranges that a SIGBUS handler checks without locks. GuardMapping
 * installs the handler once, then claims a free slot. A fault inside a claimed range gets its page
 * replaced by a zero page, and the slot and a process-wide flag are marked. Any other SIGBUS goes
 * on to the handler found at install, or to the default action. MappingFaulted and
 * MappingShrankSeen read back what the handler recorded, and ReleaseMappingGuard frees the slot.
 */
#include "platform/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace tavrilo {
namespace {

// GuardMapping returns -1 once every slot is claimed, and the handler scans all of them on each
// SIGBUS.
constexpr size_t kSlots = 4096;
// The handler reads these without locks: a slot's end is written before its begin, and a
// begin of 0 marks a free slot.
std::array<std::atomic<uintptr_t>, kSlots> g_begin{};
std::array<std::atomic<uintptr_t>, kSlots> g_end{};
std::array<std::atomic<bool>, kSlots> g_faulted{};
std::atomic<bool> g_shrank{false};
// The disposition sigaction replaced at install, kept so faults outside guarded ranges still reach
// it.
struct sigaction g_previous {};

// A slot being claimed holds UINTPTR_MAX as its begin, which no lower fault address passes, so a
// half-written slot never matches.
void OnBus(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (size_t i = 0; i < kSlots; ++i) {
        const uintptr_t begin = g_begin[i].load(std::memory_order_acquire);
        if (begin != 0 && at >= begin && at < g_end[i].load(std::memory_order_acquire)) {
            const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            // Rounds down to the page start, e.g. with 4096-byte pages 0x12345 becomes 0x12000.
            void* where = reinterpret_cast<void*>(at - at % page);
            // MAP_FIXED swaps the file-backed page in place for a private anonymous one, which
            // reads as zeros.
            if (mmap(where, page, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) !=
                MAP_FAILED) {
                g_faulted[i].store(true, std::memory_order_relaxed);
                g_shrank.store(true, std::memory_order_relaxed);
                return;  // the read is made again and finds zeros
            }
            // When the replacement fails, the fault is passed on as if it lay outside every range.
            break;
        }
    }
    // Both an ignored and a default previous disposition end in the default action below.
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        std::signal(signal, SIG_DFL);
        // Since SA_NODEFER leaves SIGBUS unblocked inside the handler, the re-raise takes effect
        // at once and ends the process as it would have without the guard.
        std::raise(signal);
    }
}

void InstallOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBus;
        // SA_NODEFER lets a nested SIGBUS, or the re-raise at the end of OnBus, be delivered while
        // the handler runs.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

}  // namespace

int GuardMapping(const void* base, size_t length) {
    InstallOnce();
    const auto begin = reinterpret_cast<uintptr_t>(base);
    for (size_t i = 0; i < kSlots; ++i) {
        uintptr_t expected = 0;
        // Claimed with a marker first, so that the end is in place before the begin is seen.
        if (g_begin[i].compare_exchange_strong(expected, UINTPTR_MAX)) {
            // Cleared before the range is published, so a fault seen by the slot's previous owner
            // is not reported to the new one.
            g_faulted[i].store(false, std::memory_order_relaxed);
            g_end[i].store(begin + length, std::memory_order_release);
            g_begin[i].store(begin, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ReleaseMappingGuard(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < kSlots) {
        // Only begin is cleared, so the handler skips the slot. The faulted flag stays readable
        // until the slot is claimed again.
        g_begin[static_cast<size_t>(slot)].store(0, std::memory_order_release);
    }
}

bool MappingFaulted(int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < kSlots &&
           g_faulted[static_cast<size_t>(slot)].load(std::memory_order_relaxed);
}

// Only the handler sets this, and nothing here resets it, so it stays true for the rest of the
// process.
bool MappingShrankSeen() {
    return g_shrank.load(std::memory_order_relaxed);
}

}  // namespace tavrilo
