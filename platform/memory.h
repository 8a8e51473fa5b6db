#pragma once
// The process's memory as the system sees it.

namespace tavrilo {

// Gives the pages the allocator holds free back to the system. Large buffers freed by threads
// that come and go (decoders, a recording's track) stay in the allocator's arenas otherwise,
// and a long session's resident memory grows with what is merely free. Takes a few
// milliseconds; any thread.
void ReturnFreeMemory();

}  // namespace tavrilo
