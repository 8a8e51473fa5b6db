#pragma once
// The process's memory as the system sees it.

namespace tavrilo {

// Gives the pages the allocator holds free back to the system. Large buffers freed by threads
// that come and go (decoders, a recording's track) stay in the allocator's arenas otherwise,
// and a long session's resident memory grows with what is merely free. Takes a few
// milliseconds; any thread.
void ReturnFreeMemory();

// Has the allocator map every block of 256 KiB or more on its own, so that a frame, a texture
// or a packet goes back to the system when freed. Otherwise the allocator raises that bound to
// the largest block freed so far, and a long session's picture-sized blocks pile up in its
// arenas between smaller ones that keep them from being given back. Called once at start,
// before the first thread.
void ReturnLargeBlocksWhenFreed();

}  // namespace tavrilo
